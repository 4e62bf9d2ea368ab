#pragma once
// The program's pictures, drawn in the standard 16-colour palette. Where the system's
// 3-D colours belong (the background of the markers, the picture's border) they use
// light grey and dark grey, which LR_LOADMAP3DCOLORS replaces.

#include "canvas.h"

namespace pictures {

// IDB_DONE, 16 x 16: a blue check mark with a dark-grey shadow on light grey.
Canvas DrawDone();
// IDB_CURRENT, 16 x 16: a blue triangle pointing right with a dark-grey shadow.
Canvas DrawCurrent();
// IDB_PICTURE, 123 x 262: a computer on a dark-blue starry sky above a sheet of text
// that dissolves into dots fading into black; a sunken frame in a light-grey border.
Canvas DrawPicture();
// The program's icon, a grey waste bin, at 32 x 32 or 16 x 16 (size is 32 or 16).
Canvas DrawBin(int size);

}  // namespace pictures
