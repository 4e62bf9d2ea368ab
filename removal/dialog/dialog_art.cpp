#include "removal/dialog/dialog_art.h"

namespace {

// The entries of the standard 16-colour palette that the pictures use.
constexpr uint8_t kBlack = 0, kDarkBlue = 4, kTeal = 6, kLightGrey = kArtLightGrey,
                  kDarkGrey = kArtDarkGrey, kGreen = 10, kBlue = 12, kCyan = 14, kWhite = 15;

void Put(uint8_t* picture, int x, int y, uint8_t colour) {
  picture[y * kArtPictureWidth + x] = colour;
}

// How a shape of the picture is filled.
enum Form : uint8_t {
  kEvery = 0,
  kStepX = 1,     // every second column
  kStepY = 2,     // every second row
  kNarrow = 4,    // each pair of rows one pixel narrower at both ends than the one below
  kDiagonal = 8,  // only the line from the bottom left to the top right
  kBox = 16,      // a raised box: black outline, white lit and dark-grey shaded edges
  kSunken = 32,   // a groove: dark grey at the top and left, white at the bottom and right
};

// The row below which the keyboard seen from above narrows.
constexpr int kNarrowFrom = 113;

// Fills the rectangle from (x0, y0) to (x1, y1), both corners included, in the form given.
void Fill(uint8_t* p, int x0, int y0, int x1, int y1, uint8_t colour, int form = kEvery) {
  for (int y = y0; y <= y1; y += form & kStepY ? 2 : 1) {
    int inset = form & kNarrow ? (kNarrowFrom - y) / 2 : 0;
    for (int x = x0 + inset; x <= x1 - inset; x += form & kStepX ? 2 : 1)
      if (!(form & kDiagonal) || x + y == x0 + y1) Put(p, x, y, colour);
  }
}

struct Shape {
  uint8_t x0, y0, x1, y1, colour, form;
};

// The parts of a raised box (black outline, light-grey face, white lit edges at the top
// and left, dark-grey shaded edges at the bottom and right), then those of a groove (dark
// grey at the top and left, white at the bottom and right), each drawn over the ones
// before. Each edge of a part is one of the shape's: the near one (left or top) or, with
// kFar, the far one (right or bottom), moved by its two low bits less one pixel.
constexpr uint8_t kFar = 4;
struct Part {
  uint8_t left, top, right, bottom, colour;
};
constexpr Part kParts[] = {
    {1, 1, kFar | 1, kFar | 1, kBlack},
    {2, 2, kFar, kFar, kLightGrey},
    {2, 2, kFar, 2, kWhite},
    {2, 2, 2, kFar, kWhite},
    {3, kFar, kFar, kFar, kDarkGrey},
    {kFar, 3, kFar, kFar, kDarkGrey},
    // The groove.
    {1, 1, kFar | 1, 1, kDarkGrey},
    {1, 1, 1, kFar | 1, kDarkGrey},
    {2, kFar | 1, kFar | 1, kFar | 1, kWhite},
    {kFar | 1, 2, kFar | 1, kFar | 1, kWhite},
};
constexpr int kGrooveParts = 6;  // where the groove's parts begin

int EdgeOf(uint8_t edge, int near, int far) { return (edge & kFar ? far : near) + (edge & 3) - 1; }

void Draw(uint8_t* p, const Shape& s) {
  if (!(s.form & (kBox | kSunken))) return Fill(p, s.x0, s.y0, s.x1, s.y1, s.colour, s.form);
  int end = s.form & kBox ? kGrooveParts : sizeof kParts / sizeof kParts[0];
  for (int i = s.form & kBox ? 0 : kGrooveParts; i < end; ++i) {
    const Part& part = kParts[i];
    Fill(p, EdgeOf(part.left, s.x0, s.x1), EdgeOf(part.top, s.y0, s.y1),
         EdgeOf(part.right, s.x0, s.x1), EdgeOf(part.bottom, s.y0, s.y1), part.colour);
  }
}

// The computer, in the order its parts are drawn, each over the ones before.
constexpr Shape kComputer[] = {
    // The monitor, its glass in a groove, a glare in the glass's upper left, the power
    // light and the vent below it.
    {30, 16, 92, 70, 0, kBox},
    {36, 22, 86, 63, 0, kSunken},
    {37, 23, 85, 62, kBlack, kEvery},
    {38, 24, 84, 61, kTeal, kEvery},
    {40, 24, 46, 30, kCyan, kDiagonal},
    {40, 24, 50, 34, kCyan, kDiagonal},
    {83, 66, 83, 66, kGreen, kEvery},
    {38, 66, 50, 66, kDarkGrey, kEvery},
    // The stand.
    {52, 71, 70, 73, kBlack, kEvery},
    {53, 71, 69, 72, kDarkGrey, kEvery},
    // The system unit, with two drive bays, a floppy slot, the switch, its light and a
    // vent.
    {18, 74, 104, 98, 0, kBox},
    {25, 79, 55, 84, 0, kSunken},
    {26, 81, 54, 81, kBlack, kEvery},
    {25, 87, 55, 92, 0, kSunken},
    {32, 89, 48, 89, kBlack, kEvery},
    {88, 80, 97, 86, 0, kSunken},
    {92, 91, 93, 91, kGreen, kEvery},
    {64, 88, 80, 94, kDarkGrey, kStepY},
    // The keyboard in front, seen from above: its outline, face, lit back edge, keys,
    // space bar and front edge.
    {14, 102, 108, 113, kBlack, kNarrow},
    {15, 103, 107, 112, kLightGrey, kNarrow},
    {20, 103, 102, 103, kWhite, kEvery},
    {17, 104, 105, 110, kDarkGrey, kStepX | kStepY | kNarrow},
    {38, 111, 84, 111, kDarkGrey, kEvery},
    {16, 113, 106, 113, kBlack, kEvery},
};

// A fixed sequence of pseudo-random numbers, so that every run draws the same picture.
class Dice {
 public:
  explicit Dice(uint32_t seed) : state_(seed) {}
  // A number from 0 to n - 1.
  __attribute__((noinline)) int Roll(int n) {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<int>((state_ >> 8) % static_cast<uint32_t>(n));
  }

 private:
  uint32_t state_;
};

// The scene inside the frame.
constexpr int kLeft = 3, kTop = 3, kRight = 119, kBottom = 258;
// The sky turns from dark blue into black between these rows, dithered in a pattern of a
// period of two columns.
constexpr int kFadeTop = 150, kFadeBottom = 240;
constexpr uint8_t kDither[4][2] = {{0, 8}, {12, 4}, {2, 10}, {14, 6}};

// The sky's pixel before any star is drawn, the sky itself below the stars.
__attribute__((noinline)) uint8_t Sky(int x, int y) {
  int share = (y - kFadeTop) * 17 / (kFadeBottom - kFadeTop);
  return kDither[y & 3][x & 1] < share ? kBlack : kDarkBlue;
}

void DrawSky(uint8_t* p) {
  for (int y = kTop; y <= kBottom; ++y)
    for (int x = kLeft; x <= kRight; ++x) Put(p, x, y, Sky(x, y));
  Dice dice(7);
  for (int i = 0; i < 20; ++i) {
    int x = kLeft + dice.Roll(kRight - kLeft + 1);
    int y = kTop + dice.Roll(kFadeTop - kTop);
    int kind = dice.Roll(10);
    Put(p, x, y, kind < 4 ? kDarkGrey : kind < 8 ? kLightGrey : kWhite);
  }
  // A few bright stars with rays.
  static constexpr uint8_t kBright[][2] = {{12, 10},  {104, 8},   {9, 60},
                                           {110, 44}, {100, 112}, {16, 118}};
  for (const auto& star : kBright) {
    int x = star[0], y = star[1];
    Put(p, x, y, kWhite);
    for (int d = -1; d <= 1; d += 2) {
      Put(p, x + d, y, kLightGrey);
      Put(p, x, y + d, kLightGrey);
      Put(p, x + 2 * d, y, kDarkGrey);
      Put(p, x, y + 2 * d, kDarkGrey);
    }
  }
}

// The sheet of text, whole; the dissolving is done afterwards.
constexpr int kSheetLeft = 28, kSheetTop = 124, kSheetRight = 92, kSheetBottom = 232;
constexpr int kCorner = 9;  // the folded corner at the top right
constexpr int kFold = kSheetRight - kCorner;

void DrawSheet(uint8_t* p) {
  for (int y = kSheetTop; y <= kSheetBottom; ++y) {
    int right = y < kSheetTop + kCorner ? kFold + (y - kSheetTop) : kSheetRight;
    Fill(p, kSheetLeft, y, right, y, kCyan);
    if (y > kSheetTop && y < kSheetBottom) Fill(p, kSheetLeft + 1, y, right - 1, y, kLightGrey);
  }
  // The fold: a white flap with a dark grey edge.
  for (int i = 0; i < kCorner; ++i) {
    Fill(p, kFold + 1, kSheetTop + i, kFold + i, kSheetTop + i, kWhite);
    Put(p, kFold, kSheetTop + i, kDarkGrey);
  }
  Fill(p, kFold, kSheetTop + kCorner, kSheetRight, kSheetTop + kCorner, kDarkGrey);
  // Lines of words.
  Dice dice(11);
  for (int y = kSheetTop + 8; y <= kSheetBottom - 6; y += 5) {
    int end = kSheetRight - 6 - dice.Roll(12);
    if (y < kSheetTop + kCorner + 2) end = kFold - 4;
    for (int x = kSheetLeft + 5; x < end;) {
      int word = 2 + dice.Roll(8);
      if (x + word > end) word = end - x;
      Fill(p, x, y, x + word - 1, y, kBlack);
      Fill(p, x, y + 1, x + word - 1, y + 1, kDarkGrey);
      x += word + 2;
    }
  }
}

// Below kDissolveTop the sheet falls apart: ever more of its pixels leave, and some
// of those drift down as dots that darken until they vanish into the black. No star lies
// this low, so what a pixel that leaves uncovers is the sky of Sky().
constexpr int kDissolveTop = 168;

void Dissolve(uint8_t* p) {
  Dice dice(5);
  constexpr int kSpan = kSheetBottom + 1 - kDissolveTop;
  for (int y = kDissolveTop; y <= kSheetBottom; ++y) {
    int depth = y - kDissolveTop;
    int gone = depth * depth * depth * 100 / (kSpan * kSpan * kSpan);  // slowly at first
    for (int x = kSheetLeft; x <= kSheetRight; ++x) {
      uint8_t was = p[y * kArtPictureWidth + x], sky = Sky(x, y);
      if (was == sky || dice.Roll(100) >= gone) continue;
      Put(p, x, y, sky);
      if (was == kBlack || dice.Roll(100) >= 6) continue;
      int ty = y + dice.Roll(4 + depth);
      int tx = x + dice.Roll(7) - 3;
      if (ty > kBottom || tx < kLeft || tx > kRight) continue;
      int fall = (ty - kDissolveTop) * 100 / (kBottom - kDissolveTop);
      uint8_t dot = fall < 45 ? was : fall < 65 ? kLightGrey : fall < 85 ? kDarkGrey : kDarkBlue;
      Put(p, tx, ty, dot);
    }
  }
}

// The markers' shapes from their fourth row on, a bit for each column (the lowest for the
// leftmost): the arrow, then the check.
constexpr uint16_t kMarkerRows[2][11] = {
    {0x0020, 0x0060, 0x00E0, 0x01E0, 0x03E0, 0x07E0, 0x03E0, 0x01E0, 0x00E0, 0x0060, 0x0020},
    {0x3800, 0x1C00, 0x0E00, 0x0700, 0x038C, 0x01DC, 0x00F8, 0x0070, 0x0020, 0, 0},
};

}  // namespace

void DrawArtPicture(uint8_t* p) {
  Fill(p, 0, 0, kArtPictureWidth - 1, kArtPictureHeight - 1, kLightGrey);
  // The sunken frame: dark grey at the top and left, white at the bottom and right.
  Fill(p, 2, 2, 120, 2, kDarkGrey);
  Fill(p, 2, 2, 2, 259, kDarkGrey);
  Fill(p, 3, 259, 120, 259, kWhite);
  Fill(p, 120, 3, 120, 259, kWhite);
  DrawSky(p);
  for (const Shape& shape : kComputer) Draw(p, shape);
  DrawSheet(p);
  Dissolve(p);
}

void DrawArtMarker(bool done, uint8_t* pixels) {
  for (int i = 0; i < kArtMarkerSize * kArtMarkerSize; ++i) pixels[i] = kLightGrey;
  // The shadow one pixel down and right, then the shape over it.
  for (int shift = 1; shift >= 0; --shift)
    for (int row = 0; row < 11; ++row)
      for (int x = 0; x < kArtMarkerSize - 1; ++x)
        if (kMarkerRows[done][row] >> x & 1)
          pixels[(row + 3 + shift) * kArtMarkerSize + x + shift] = shift ? kDarkGrey : kBlue;
}

void EnlargeArt(const uint8_t* from, int fromWidth, int fromHeight, uint8_t* to, int width,
                int height, int stride) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      to[y * stride + x] = from[y * fromHeight / height * fromWidth + x * fromWidth / width];
}
