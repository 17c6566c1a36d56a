// launcher-pack: the command-line entry.
#include <iostream>

#include "pack/cli.h"

int main(int argc, char** argv) { return pack::RunCli(argc, argv, std::cout, std::cerr); }
