// uninstall-info: writes, lists and checks uninstall information files.

#include <cstdio>

#include "tools/uninstall-info/tool.h"

int main(int argc, char** argv) { return RunUninstallInfoTool(argc, argv, stdout, stderr); }
