// SPDX-License-Identifier: MIT
// subra-editor: ZT Subra's editor without a window, driven from the command line.
#include "SubraEditorApp.h"

#include <iostream>

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    return RunSubraEditor(args, SUBRA_EDITOR_DEFAULT_BUNDLE, std::cout, std::cerr);
}
