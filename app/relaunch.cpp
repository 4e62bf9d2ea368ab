#include "app/relaunch.h"

// Not built yet: launcher mode shows nothing and returns.
void Relaunch(const char* /*commandLine*/) {}
