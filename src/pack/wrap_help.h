// What help wrap shows after its options: the settings file's keys and every limit wrap keeps.
#pragma once

#include <ostream>

namespace pack {

void PrintWrapHelp(std::ostream& out);

}  // namespace pack
