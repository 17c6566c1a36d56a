// launcher-pack's command line: subcommands looked up by name in one table.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace pack {

// Exit statuses of every subcommand.
enum { EXIT_OK = 0, EXIT_BAD_INPUT = 1, EXIT_BAD_USAGE = 2 };

// One subcommand: its arguments after the subcommand's name, its outputs.
struct Command {
    const char* name;
    const char* usage;    // the arguments, as shown by --help
    const char* summary;  // one line
    int (*run)(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
};

// Runs launcher-pack with the program's arguments; returns the exit status.
int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// The subcommands (pack/commands.cpp lists them).
const std::vector<Command>& Commands();

int RunCreate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunList(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunWrap(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunVerify(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Walks a payload as the launcher does, listing its entries to `listing`; returns "" when
// the launcher accepts it, else the first rule it breaks.
std::string CheckPayload(const std::vector<unsigned char>& bytes, std::ostream& listing);

}  // namespace pack
