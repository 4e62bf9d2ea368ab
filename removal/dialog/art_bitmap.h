#pragma once
// The removal dialog's pictures as bitmaps to show: a picture of dialog_art.h enlarged into
// a DIB section in the standard 16-colour palette, the markers' with the system's 3-D face
// and shadow colours in place of its light and dark grey, so that they sit on the dialog's
// face as the labels do; the picture keeps its own greys.

#include <windows.h>

#include <cstdint>

// Makes a bitmap of width x height pixels showing `from` (fromWidth x fromHeight palette
// indices, rows from the top) enlarged as EnlargeArt does; null when the system could not
// make it. systemGreys: light and dark grey are the system's 3-D face and shadow colours.
// The caller deletes it.
HBITMAP MakeArtBitmap(const uint8_t* from, int fromWidth, int fromHeight, int width, int height,
                      bool systemGreys);
