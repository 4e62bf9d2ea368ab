#pragma once
// The standard 16-colour palette that the program's icon uses, in its usual order, and
// names for its entries.

#include <cstdint>

namespace pictures {

struct Rgb {
  uint8_t red, green, blue;
};

enum Colour : uint8_t {
  kBlack = 0,
  kDarkRed = 1,
  kDarkGreen = 2,
  kOlive = 3,
  kDarkBlue = 4,
  kPurple = 5,
  kTeal = 6,
  kLightGrey = 7,
  kDarkGrey = 8,
  kRed = 9,
  kGreen = 10,
  kYellow = 11,
  kBlue = 12,
  kMagenta = 13,
  kCyan = 14,
  kWhite = 15,
};

constexpr int kPaletteSize = 16;

constexpr Rgb kPalette[kPaletteSize] = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128}, {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

}  // namespace pictures
