#include "drawings.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "palette.h"

namespace pictures {

namespace {

using Key = std::vector<std::pair<char, uint8_t>>;

// The shape of a marker, 'B' for blue; the shadow falls one pixel down and right.
Canvas DrawMarker(const std::vector<std::string>& shape) {
  Canvas c(16, 16, kLightGrey);
  c.Paint(1, 1, shape, {{'B', kDarkGrey}});
  c.Paint(0, 0, shape, {{'B', kBlue}});
  return c;
}

}  // namespace

Canvas DrawDone() {
  return DrawMarker({
      "                ",
      "                ",
      "                ",
      "           BBB  ",
      "          BBB   ",
      "         BBB    ",
      "        BBB     ",
      "  BB   BBB      ",
      "  BBB BBB       ",
      "   BBBBB        ",
      "    BBB         ",
      "     B          ",
  });
}

Canvas DrawCurrent() {
  return DrawMarker({
      "                ",
      "                ",
      "                ",
      "     B          ",
      "     BB         ",
      "     BBB        ",
      "     BBBB       ",
      "     BBBBB      ",
      "     BBBBBB     ",
      "     BBBBB      ",
      "     BBBB       ",
      "     BBB        ",
      "     BB         ",
      "     B          ",
  });
}

namespace {

// A fixed sequence of pseudo-random numbers, so that every run draws the same picture.
class Dice {
 public:
  explicit Dice(uint32_t seed) : state_(seed) {}
  // A number from 0 to n - 1.
  int Roll(int n) {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<int>((state_ >> 8) % static_cast<uint32_t>(n));
  }

 private:
  uint32_t state_;
};

// The thresholds of ordered dithering, 0 to 15, each row of a period of two pixels: the
// run-length encoding holds a row of two alternating colours as one run, where the usual
// 4 x 4 pattern would take a run for every pixel or two.
constexpr int kDither[4][4] = {{0, 8, 0, 8}, {12, 4, 12, 4}, {2, 10, 2, 10}, {14, 6, 14, 6}};

// True where a mix of `share` sixteenths of one colour puts that colour.
bool Dithered(int x, int y, int share) { return kDither[y & 3][x & 3] < share; }

// The scene inside the frame.
constexpr int kLeft = 3, kTop = 3, kRight = 119, kBottom = 258;
// The sky turns from dark blue into black between these rows.
constexpr int kFadeTop = 150, kFadeBottom = 240;

void DrawSky(Canvas* c) {
  for (int y = kTop; y <= kBottom; ++y) {
    int share = (y - kFadeTop) * 17 / (kFadeBottom - kFadeTop);
    for (int x = kLeft; x <= kRight; ++x) c->Set(x, y, Dithered(x, y, share) ? kBlack : kDarkBlue);
  }
  Dice dice(7);
  for (int i = 0; i < 20; ++i) {
    int x = kLeft + dice.Roll(kRight - kLeft + 1);
    int y = kTop + dice.Roll(kFadeTop - kTop);
    int kind = dice.Roll(10);
    c->Set(x, y, kind < 4 ? kDarkGrey : kind < 8 ? kLightGrey : kWhite);
  }
  // A few bright stars with rays.
  const int bright[][2] = {{12, 10}, {104, 8}, {9, 60}, {110, 44}, {100, 112}, {16, 118}};
  for (const auto& star : bright) {
    int x = star[0], y = star[1];
    c->Set(x, y, kWhite);
    for (int d : {-1, 1}) {
      c->Set(x + d, y, kLightGrey);
      c->Set(x, y + d, kLightGrey);
      c->Set(x + 2 * d, y, kDarkGrey);
      c->Set(x, y + 2 * d, kDarkGrey);
    }
  }
}

// A raised box: black outline, white lit edges at the top and left, dark grey shaded
// edges at the bottom and right, light grey face.
void DrawBox(Canvas* c, int x0, int y0, int x1, int y1) {
  c->FillRect(x0, y0, x1 - x0 + 1, y1 - y0 + 1, kBlack);
  c->FillRect(x0 + 1, y0 + 1, x1 - x0 - 1, y1 - y0 - 1, kLightGrey);
  c->HLine(x0 + 1, x1 - 1, y0 + 1, kWhite);
  c->VLine(x0 + 1, y0 + 1, y1 - 1, kWhite);
  c->HLine(x0 + 2, x1 - 1, y1 - 1, kDarkGrey);
  c->VLine(x1 - 1, y0 + 2, y1 - 1, kDarkGrey);
}

// A sunken groove: dark grey at the top and left, white at the bottom and right.
void DrawSunken(Canvas* c, int x0, int y0, int x1, int y1) {
  c->HLine(x0, x1, y0, kDarkGrey);
  c->VLine(x0, y0, y1, kDarkGrey);
  c->HLine(x0 + 1, x1, y1, kWhite);
  c->VLine(x1, y0 + 1, y1, kWhite);
}

void DrawComputer(Canvas* c) {
  // The monitor.
  DrawBox(c, 30, 16, 92, 70);
  DrawSunken(c, 36, 22, 86, 63);
  c->FillRect(37, 23, 49, 40, kBlack);
  c->FillRect(38, 24, 47, 38, kTeal);
  // A glare in the upper left of the glass.
  c->Line(40, 30, 46, 24, kCyan);
  c->Line(40, 34, 50, 24, kCyan);
  c->Set(83, 66, kGreen);
  c->HLine(38, 50, 66, kDarkGrey);
  // The stand.
  c->FillRect(52, 71, 19, 3, kBlack);
  c->FillRect(53, 71, 17, 2, kDarkGrey);
  // The system unit under it, with two drive bays, a floppy slot and the switch.
  DrawBox(c, 18, 74, 104, 98);
  DrawSunken(c, 25, 79, 55, 84);
  c->HLine(26, 54, 81, kBlack);
  DrawSunken(c, 25, 87, 55, 92);
  c->HLine(32, 48, 89, kBlack);
  DrawSunken(c, 88, 80, 97, 86);
  c->Set(92, 91, kGreen);
  c->Set(93, 91, kGreen);
  for (int y = 88; y <= 94; y += 2) c->HLine(64, 80, y, kDarkGrey);
  // The keyboard in front, seen from above.
  for (int y = 102; y <= 113; ++y) {
    int inset = (113 - y) / 2;
    c->HLine(14 + inset, 108 - inset, y, kBlack);
    if (y > 102 && y < 113) c->HLine(15 + inset, 107 - inset, y, kLightGrey);
  }
  c->HLine(20, 102, 103, kWhite);
  for (int y = 104; y <= 110; y += 2) {
    int inset = (113 - y) / 2;
    for (int x = 17 + inset; x <= 105 - inset; x += 2) c->Set(x, y, kDarkGrey);
  }
  c->HLine(38, 84, 111, kDarkGrey);
  c->HLine(16, 106, 113, kBlack);
}

// The sheet of text, whole; the dissolving is done afterwards.
constexpr int kSheetLeft = 28, kSheetTop = 124, kSheetRight = 92, kSheetBottom = 232;
constexpr int kCorner = 9;  // the folded corner at the top right

void DrawSheet(Canvas* c) {
  for (int y = kSheetTop; y <= kSheetBottom; ++y) {
    int right = kSheetRight;
    if (y < kSheetTop + kCorner) right = kSheetRight - kCorner + (y - kSheetTop);
    c->HLine(kSheetLeft, right, y, kCyan);
    if (y > kSheetTop && y < kSheetBottom) c->HLine(kSheetLeft + 1, right - 1, y, kLightGrey);
  }
  // The fold: a white flap with a dark grey edge.
  for (int i = 0; i < kCorner; ++i) {
    int y = kSheetTop + i;
    c->HLine(kSheetRight - kCorner, kSheetRight - kCorner + i, y, kWhite);
    c->Set(kSheetRight - kCorner, y, kDarkGrey);
  }
  c->HLine(kSheetRight - kCorner, kSheetRight, kSheetTop + kCorner, kDarkGrey);
  // Lines of words.
  Dice dice(11);
  for (int y = kSheetTop + 8; y <= kSheetBottom - 6; y += 5) {
    int end = kSheetRight - 6 - dice.Roll(12);
    if (y < kSheetTop + kCorner + 2) end = kSheetRight - kCorner - 4;
    int x = kSheetLeft + 5;
    while (x < end) {
      int word = 2 + dice.Roll(8);
      if (x + word > end) word = end - x;
      c->HLine(x, x + word - 1, y, kBlack);
      c->HLine(x, x + word - 1, y + 1, kDarkGrey);
      x += word + 2;
    }
  }
}

// Below kDissolveTop the sheet falls apart: ever more of its pixels leave, and some
// of those drift down as dots that darken until they vanish into the black.
constexpr int kDissolveTop = 168;

void Dissolve(Canvas* c, const Canvas& sky) {
  Dice dice(5);
  constexpr int kSpan = kSheetBottom + 1 - kDissolveTop;
  for (int y = kDissolveTop; y <= kSheetBottom; ++y) {
    int depth = y - kDissolveTop;
    int gone = depth * depth * depth * 100 / (kSpan * kSpan * kSpan);  // slowly at first
    for (int x = kSheetLeft; x <= kSheetRight; ++x) {
      uint8_t p = c->At(x, y);
      if (p == sky.At(x, y) || dice.Roll(100) >= gone) continue;
      c->Set(x, y, sky.At(x, y));
      if (p == kBlack || dice.Roll(100) >= 6) continue;
      int ty = y + dice.Roll(4 + depth);
      int tx = x + dice.Roll(7) - 3;
      if (ty > kBottom || tx < kLeft || tx > kRight) continue;
      int fall = (ty - kDissolveTop) * 100 / (kBottom - kDissolveTop);
      uint8_t colour = fall < 45 ? p : fall < 65 ? kLightGrey : fall < 85 ? kDarkGrey : kDarkBlue;
      c->Set(tx, ty, colour);
    }
  }
}

}  // namespace

Canvas DrawPicture() {
  Canvas c(123, 262, kLightGrey);
  // The sunken frame: dark grey at the top and left, white at the bottom and right.
  c.HLine(2, 120, 2, kDarkGrey);
  c.VLine(2, 2, 259, kDarkGrey);
  c.HLine(3, 120, 259, kWhite);
  c.VLine(120, 3, 259, kWhite);
  DrawSky(&c);
  Canvas sky = c;
  DrawComputer(&c);
  DrawSheet(&c);
  Dissolve(&c, sky);
  return c;
}

Canvas DrawBin(int size) {
  const Key key = {{'k', kBlack}, {'g', kDarkGrey}, {'l', kLightGrey}, {'w', kWhite}};
  Canvas c(size, size, kTransparent);
  if (size == 16) {
    c.Paint(0, 0,
            {
                "                ",
                "     kkkkkk     ",
                "    kwwwwwlk    ",
                "  kkkkkkkkkkkk  ",
                "  kwwwwwwwwwlk  ",
                "  kkkkkkkkkkkk  ",
                "   kggggggggk   ",
                "   kwlgllglgk   ",
                "   kwlgllglgk   ",
                "   kwlgllglgk   ",
                "   kwlgllglgk   ",
                "    kwgllggk    ",
                "    kwgllggk    ",
                "    kwgllggk    ",
                "    kkkkkkkk    ",
            },
            key);
    return c;
  }
  c.Paint(0, 0,
          {
              "                                ", "                                ",
              "            kkkkkkkk            ", "           kwwwwwwwlk           ",
              "           kwkkkkkkgk           ", "           klk    kgk           ",
              "   kkkkkkkkkkkkkkkkkkkkkkkkkk   ", "   kwwwwwwwwwwwwwwwwwwwwwwwlk   ",
              "   kwllllllllllllllllllllllgk   ", "   kllllllllllllllllllllllggk   ",
              "   kkkkkkkkkkkkkkkkkkkkkkkkkk   ", "     kggggggggggggggggggggk     ",
              "     kwlllwglllwglllwglllgk     ", "     kwlllwglllwglllwglllgk     ",
              "     kwlllwglllwglllwglllgk     ", "     kwlllwglllwglllwglllgk     ",
              "     kwlllwglllwglllwglllgk     ", "      kwllwglllwglllwgllgk      ",
              "      kwllwglllwglllwgllgk      ", "      kwllwglllwglllwgllgk      ",
              "      kwllwglllwglllwgllgk      ", "      kwllwglllwglllwgllgk      ",
              "      kwllwglllwglllwgllgk      ", "       kwllwgllwgllwgllgk       ",
              "       kwllwgllwgllwgllgk       ", "       kwllwgllwgllwgllgk       ",
              "       kwllwgllwgllwgllgk       ", "       kwllwgllwgllwgllgk       ",
              "       kwllwgllwgllwgllgk       ", "        kkkkkkkkkkkkkkkk        ",
          },
          key);
  return c;
}

}  // namespace pictures
