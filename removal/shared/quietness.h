#pragma once
// How quiet a removal is: asked and shown, shown but never asking (/SILENT), or no
// window at all (/VERYSILENT, /S).

enum class Quietness { Interactive, Silent, VerySilent };

// Whether a run may show a message box: only an interactive one, without /SUPPRESSMSGBOXES.
inline bool BoxesShown(Quietness quietness, bool suppressBoxes) {
  return quietness == Quietness::Interactive && !suppressBoxes;
}
