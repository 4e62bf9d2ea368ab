#pragma once
// How quiet a removal is: asked and shown, shown but never asking (/SILENT), or no
// window at all (/VERYSILENT, /S).

enum class Quietness { Interactive, Silent, VerySilent };
