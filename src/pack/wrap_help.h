// What help wrap shows after its options: the settings file's keys and every limit wrap keeps.
#pragma once

#include <ostream>
#include <string>

namespace pack {

void PrintWrapHelp(std::ostream& out);

// The text boxes of the stub at `stubPath` in dialog units, with how many capital Ms a line of
// each holds; the reason instead when the stub cannot be read.
void PrintTextBoxes(const std::string& stubPath, std::ostream& out);

}  // namespace pack
