// The table of launcher-pack's subcommands; a new subcommand is one more row.
#include "pack/cli.h"

namespace pack {

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"create", "-o OUT FILE...",
         "write a payload of the FILEs, in the order given, each under its own file name",
         RunCreate},
        {"list", "FILE", "print a payload's entries, or where and why it is malformed", RunList},
    };
    return commands;
}

}  // namespace pack
