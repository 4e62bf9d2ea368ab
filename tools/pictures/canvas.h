#pragma once
// A picture of palette indices, drawn by the picture generator and written out as a
// bitmap or an icon. Rows run from the top; drawing outside the picture is ignored.

#include <cstdint>
#include <string>
#include <vector>

namespace pictures {

// An icon's pixel that shows what lies behind the icon; bitmaps have none.
constexpr uint8_t kTransparent = 0xFF;
// Painted for a character of a map that its key lacks. Neither file format takes it, so
// a mistyped map stops the generator instead of leaving a pixel undrawn.
constexpr uint8_t kUnknown = 0xFE;

class Canvas {
 public:
  Canvas(int width, int height, uint8_t fill);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }

  uint8_t At(int x, int y) const;
  bool Inside(int x, int y) const;
  void Set(int x, int y, uint8_t colour);
  void FillRect(int x, int y, int w, int h, uint8_t colour);
  // A horizontal or vertical run of pixels, both ends included.
  void HLine(int x0, int x1, int y, uint8_t colour);
  void VLine(int x, int y0, int y1, uint8_t colour);
  // A straight line, both ends included.
  void Line(int x0, int y0, int x1, int y1, uint8_t colour);
  // Copies rows of characters onto the picture at (x, y), each character standing for
  // the colour that key pairs it with; a blank leaves its pixel as it is.
  void Paint(int x, int y, const std::vector<std::string>& rows,
             const std::vector<std::pair<char, uint8_t>>& key);

 private:
  int width_;
  int height_;
  std::vector<uint8_t> pixels_;
};

}  // namespace pictures
