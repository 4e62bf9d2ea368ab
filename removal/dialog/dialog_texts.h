#pragma once
// The removal dialog in the shown language (shared/shown_texts.h): its caption, the five
// category labels and OK from the chosen language where it has them, and the language's
// font, if it names one, at the dialog's DPI.

#include <windows.h>

#include "base/scoped_handle.h"

// Sets the dialog's texts and font; the font made goes into *font, which the controls use
// until the dialog ends. Without a translation, the template's English stays.
void ShowDialogTexts(HWND dialog, int dpi, ScopedGdiObject* font);
