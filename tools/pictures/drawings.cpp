/*
 * Draws the program's waste-bin icon by painting character maps onto a canvas filled with
 * kTransparent, one map for 16 pixels and one for 32. Each letter names a palette colour through
 * the shared key. Blanks keep the transparent fill, which MakeIcon turns into mask bits.
 */
#include "drawings.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "palette.h"

namespace pictures {

namespace {

using Key = std::vector<std::pair<char, uint8_t>>;

}  // namespace

Canvas DrawBin(int size) {
  const Key key = {{'k', kBlack}, {'g', kDarkGrey}, {'l', kLightGrey}, {'w', kWhite}};
  Canvas c(size, size, kTransparent);
  // Only 16 picks the small map; any other size gets the 32-pixel map, and Set drops whatever
  // falls outside a smaller canvas.
  if (size == 16) {
    // The map has 15 rows, so the bottom row of the 16 x 16 picture stays transparent. w runs down
    // the left edges, and g or l down the right ones.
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
  // The map has thirty rows: the handle and lid, then the body narrowing in steps. This leaves the
  // bottom two rows of the 32 x 32 picture transparent.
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
