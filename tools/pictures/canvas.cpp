/*
 * Stores the picture row by row from the top in one vector of palette indices, with pixel (x, y)
 * at y * width + x. Set clips, so the drawing helpers built on it may run past the edges. At does
 * no check, so its callers must keep x and y inside.
 */
#include "canvas.h"

#include <cstdlib>

namespace pictures {

Canvas::Canvas(int width, int height, uint8_t fill)
    : width_(width),
      height_(height),
      pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), fill) {}

bool Canvas::Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

uint8_t Canvas::At(int x, int y) const {
  return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void Canvas::Set(int x, int y, uint8_t colour) {
  if (Inside(x, y))
    pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = colour;
}

void Canvas::FillRect(int x, int y, int w, int h, uint8_t colour) {
  // A zero or negative w or h draws nothing.
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) Set(i, j, colour);
}

void Canvas::HLine(int x0, int x1, int y, uint8_t colour) {
  for (int x = x0; x <= x1; ++x) Set(x, y, colour);
}

void Canvas::VLine(int x, int y0, int y1, uint8_t colour) {
  for (int y = y0; y <= y1; ++y) Set(x, y, colour);
}

void Canvas::Line(int x0, int y0, int x1, int y1, uint8_t colour) {
  // Bresenham's line with one error term for both axes, where dy is negative. From (0,0) to (3,1)
  // it sets (0,0), (1,0), (2,1) and (3,1).
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    Set(x0, y0, colour);
    if (x0 == x1 && y0 == y1) return;
    int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y0 += sy;
    }
  }
}

void Canvas::Paint(int x, int y, const std::vector<std::string>& rows,
                   const std::vector<std::pair<char, uint8_t>>& key) {
  for (size_t j = 0; j < rows.size(); ++j) {
    for (size_t i = 0; i < rows[j].size(); ++i) {
      char c = rows[j][i];
      if (c == ' ') continue;
      // A character the key lacks stays kUnknown; when the key holds a character twice, the last
      // entry wins.
      uint8_t colour = kUnknown;
      for (const auto& entry : key)
        if (entry.first == c) colour = entry.second;
      Set(x + static_cast<int>(i), y + static_cast<int>(j), colour);
    }
  }
}

}  // namespace pictures
