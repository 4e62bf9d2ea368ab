#include "rle4.h"

#include <cstddef>

namespace pictures {

namespace {

constexpr int kLongestRun = 255;

// How many pixels from i on alternate between row[i] and row[i + 1] (a single colour
// being the case where both are the same): every shorter count from i is a run too.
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

// The bytes of pixels given one by one: the code, the nibbles, padding to an even count.
int LiteralBytes(int n) {
  int bytes = (n + 1) / 2;
  return 2 + bytes + (bytes & 1);
}

// Pixels row[start] to row[start + n - 1] one by one (n from 3 to 255).
void PutLiteral(std::vector<uint8_t>* out, const uint8_t* row, int start, int n) {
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

// The shortest encoding of one row: for each pixel the cheapest way to describe the row
// up to it, in bytes and then in codes, from a run or a stretch given one by one that
// ends there.
void PutRow(std::vector<uint8_t>* out, const uint8_t* row, int width) {
  struct Way {
    long bytes, codes;
    int from;
    bool literal;
  };
  std::vector<Way> best(static_cast<size_t>(width) + 1, Way{-1, 0, 0, false});
  best[0] = Way{0, 0, 0, false};
  auto offer = [&](int from, int to, int bytes, bool literal) {
    Way& w = best[static_cast<size_t>(to)];
    const Way& f = best[static_cast<size_t>(from)];
    long b = f.bytes + bytes, c = f.codes + 1;
    // Of equal ways the one whose last code is the shortest, so that long runs come first.
    bool better = w.bytes < 0 || b < w.bytes ||
                  (b == w.bytes && (c < w.codes || (c == w.codes && from > w.from)));
    if (better) w = Way{b, c, from, literal};
  };
  for (int i = 0; i < width; ++i) {
    for (int n = 3; n <= kLongestRun && i + n <= width; ++n) offer(i, i + n, LiteralBytes(n), true);
    int run = RunLength(row, width, i);
    for (int n = 1; n <= run; ++n) offer(i, i + n, 2, false);
  }
  std::vector<int> ends;
  for (int at = width; at > 0; at = best[static_cast<size_t>(at)].from) ends.push_back(at);
  for (size_t k = ends.size(); k > 0; --k) {
    int to = ends[k - 1];
    const Way& w = best[static_cast<size_t>(to)];
    if (w.literal)
      PutLiteral(out, row, w.from, to - w.from);
    else
      PutRun(out, row, w.from, to - w.from, width);
  }
}

}  // namespace

std::vector<uint8_t> EncodeRle4(const std::vector<uint8_t>& pixels, int width, int height) {
  std::vector<uint8_t> out;
  for (int y = height - 1; y >= 0; --y) {
    PutRow(&out, pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width), width);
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
