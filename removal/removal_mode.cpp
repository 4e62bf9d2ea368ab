#include "removal/removal_mode.h"

// Not built yet: removal mode shows nothing and returns.
void RunRemovalMode(HINSTANCE /*instance*/, const char* /*path*/) {}
void WaitForParentProcess() {}
