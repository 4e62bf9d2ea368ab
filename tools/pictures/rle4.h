#pragma once
// The run-length compression of 4-bit bitmaps (BI_RLE4), both ways. The generator
// encodes its pictures with it and decodes each result again before writing it out.
//
// Pixels are palette indices 0 to 15 in rows from the top; the encoded bytes hold the
// rows from the bottom, as a bitmap stores them. Each row is a sequence of
//   count, colours   - count pixels alternating between the high and low nibble's colour
//   0, n, nibbles    - n (3 to 255) pixels given one by one, padded to an even byte count
// closed by 0,0 (end of row); the last row is closed by 0,1 (end of bitmap).

#include <cstdint>
#include <vector>

namespace pictures {

std::vector<uint8_t> EncodeRle4(const std::vector<uint8_t>& pixels, int width, int height);

// Decodes data into width * height pixels. Returns false unless data describes every
// pixel exactly once: no run may cross the end of a row, each row must be complete
// before its end code, the bitmap must end with 0,1 after the last row (a 0,0 may come
// first) and nothing may follow it. Skips (0,2) are refused: the encoder never writes
// them, and they would leave pixels undescribed.
bool DecodeRle4(const std::vector<uint8_t>& data, int width, int height,
                std::vector<uint8_t>* pixels);

}  // namespace pictures
