#include "rle4.h"

#include <cstddef>

namespace pictures {

namespace {

constexpr int kLongestRun = 255;
// Shorter stretches that repeat a pair of colours are cheaper given one by one.
constexpr int kShortestRun = 4;

// How many pixels from i on alternate between row[i] and row[i + 1] (a single colour
// being the case where both are the same).
int RunLength(const uint8_t* row, int width, int i) {
  int n = 1;
  if (i + 1 < width) n = 2;
  while (i + n < width && n < kLongestRun && row[i + n] == row[i + (n & 1)]) ++n;
  return n;
}

void PutRun(std::vector<uint8_t>* out, const uint8_t* row, int i, int n, int width) {
  uint8_t second = i + 1 < width ? row[i + 1] : row[i];
  out->push_back(static_cast<uint8_t>(n));
  out->push_back(static_cast<uint8_t>(row[i] << 4 | (n > 1 ? second : row[i])));
}

// Pixels row[start] to row[start + n - 1], none of which starts a worthwhile run.
void PutLiteral(std::vector<uint8_t>* out, const uint8_t* row, int start, int n, int width) {
  if (n == 0) return;
  if (n < 3) {  // the absolute form needs three pixels at least
    PutRun(out, row, start, n, width);
    return;
  }
  out->push_back(0);
  out->push_back(static_cast<uint8_t>(n));
  int bytes = (n + 1) / 2;
  for (int b = 0; b < bytes; ++b) {
    int i = start + 2 * b;
    uint8_t low = 2 * b + 1 < n ? row[i + 1] : 0;
    out->push_back(static_cast<uint8_t>(row[i] << 4 | low));
  }
  if (bytes & 1) out->push_back(0);
}

}  // namespace

std::vector<uint8_t> EncodeRle4(const std::vector<uint8_t>& pixels, int width, int height) {
  std::vector<uint8_t> out;
  for (int y = height - 1; y >= 0; --y) {
    const uint8_t* row = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    int literalStart = 0;
    int i = 0;
    while (i < width) {
      int n = RunLength(row, width, i);
      if (n >= kShortestRun) {
        PutLiteral(&out, row, literalStart, i - literalStart, width);
        PutRun(&out, row, i, n, width);
        i += n;
        literalStart = i;
      } else {
        ++i;
        if (i - literalStart == kLongestRun) {
          PutLiteral(&out, row, literalStart, kLongestRun, width);
          literalStart = i;
        }
      }
    }
    PutLiteral(&out, row, literalStart, i - literalStart, width);
    out.push_back(0);
    out.push_back(y == 0 ? 1 : 0);
  }
  return out;
}

bool DecodeRle4(const std::vector<uint8_t>& data, int width, int height,
                std::vector<uint8_t>* pixels) {
  if (width <= 0 || height <= 0) return false;
  pixels->assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  size_t at = 0;
  int x = 0;
  int row = 0;  // counted from the bottom
  auto put = [&](uint8_t colour) {
    (*pixels)[static_cast<size_t>(height - 1 - row) * static_cast<size_t>(width) +
              static_cast<size_t>(x)] = colour;
    ++x;
  };
  while (at + 2 <= data.size()) {
    uint8_t first = data[at], second = data[at + 1];
    at += 2;
    if (first > 0) {  // a run
      if (row >= height || x + first > width) return false;
      for (int k = 0; k < first; ++k)
        put(static_cast<uint8_t>(k & 1 ? second & 0x0F : second >> 4));
      continue;
    }
    if (second == 0) {  // end of row
      if (row >= height || x != width) return false;
      x = 0;
      ++row;
      continue;
    }
    if (second == 1) {  // end of bitmap: after the last row, closed or not
      bool lastRowClosed = row == height && x == 0;
      bool lastRowFull = row == height - 1 && x == width;
      return (lastRowClosed || lastRowFull) && at == data.size();
    }
    if (second == 2) return false;  // a skip
    // Pixels one by one, padded to an even number of bytes.
    int bytes = (second + 1) / 2;
    size_t padded = static_cast<size_t>(bytes + (bytes & 1));
    if (row >= height || x + second > width || data.size() - at < padded) return false;
    for (int k = 0; k < second; ++k) {
      uint8_t b = data[at + static_cast<size_t>(k / 2)];
      put(static_cast<uint8_t>(k & 1 ? b & 0x0F : b >> 4));
    }
    at += padded;
  }
  return false;  // no end of bitmap
}

}  // namespace pictures
