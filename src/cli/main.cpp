// launcher-pack: the command-line entry.
#include <cstdio>
#include <iostream>

#include "cli/cli.h"
#include "pack/temporary_files.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Arranges for temporaries to be removed on signals before any work starts, then runs the command
// line and returns its result as the exit code.
bool ErrIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    pack::RemoveTemporariesOnSignals();
    return pack::RunCli(argc, argv, std::cout, std::cerr, ErrIsTerminal());
}
