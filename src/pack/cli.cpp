// launcher-pack's dispatch: --help, the subcommand's name, bad usage.
#include "pack/cli.h"

#include <cstring>

namespace pack {

namespace {

void PrintHelp(std::ostream& out) {
    out << "Usage: launcher-pack COMMAND ARGS...\n"
           "Builds and checks the payload that the setup launcher carries.\n\nCommands:\n";
    for (const Command& command : Commands()) {
        out << "  launcher-pack " << command.name << ' ' << command.usage << "\n      "
            << command.summary << '\n';
    }
    out << "\nExit status: 0 on success, 1 for bad input, 2 for bad usage.\n";
}

bool IsHelp(const char* arg) {
    return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0;
}

}  // namespace

// Help that was asked for goes to `out` with status 0; the same text for a missing command goes to
// `err` with status 2, so a script reading the output never takes it for a result.
int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    if (argc >= 2 && IsHelp(argv[1])) {
        PrintHelp(out);
        return EXIT_OK;
    }
    if (argc < 2) {
        PrintHelp(err);
        return EXIT_BAD_USAGE;
    }
    for (const Command& command : Commands()) {
        if (std::strcmp(argv[1], command.name) != 0) continue;
        // argc is at least 2 here, so argv + 2 is at most the end of the arguments, and a bare
        // `launcher-pack list` gives an empty vector.
        std::vector<std::string> args(argv + 2, argv + argc);
        // A help word at any place wins before the command runs, so `create -o x --help` writes
        // nothing.
        for (const std::string& arg : args) {
            if (!IsHelp(arg.c_str())) continue;
            out << "Usage: launcher-pack " << command.name << ' ' << command.usage << '\n'
                << command.summary << '\n';
            return EXIT_OK;
        }
        return command.run(args, out, err);
    }
    err << "launcher-pack: unknown command '" << argv[1] << "' (see launcher-pack --help)\n";
    return EXIT_BAD_USAGE;
}

}  // namespace pack
