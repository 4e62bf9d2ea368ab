#pragma once
// The program's icon, drawn in the standard 16-colour palette. The removal dialog's
// picture and markers are drawn by the program itself (removal/dialog/dialog_art.h).

#include "canvas.h"

namespace pictures {

// The program's icon, a grey waste bin, at 32 x 32 or 16 x 16 (size is 32 or 16).
Canvas DrawBin(int size);

}  // namespace pictures
