// launcher-pack's command line: subcommands looked up by name in one table.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/progress.h"
#include "pe/pe_result.h"

namespace pack {

// Exit statuses of every subcommand.
enum { EXIT_OK = 0, EXIT_BAD_INPUT = 1, EXIT_BAD_USAGE = 2 };

// One subcommand: its options, how many operands it takes, and what runs it. --help is
// added to every subcommand's options.
struct Command {
    const char* name;
    const char* usage;    // the arguments, as shown by --help
    const char* summary;  // one line
    std::vector<OptionDef> options;
    size_t minOperands;
    size_t maxOperands;
    int (*run)(const Options& options, std::ostream& out, std::ostream& err);
    void (*printDetails)(std::ostream& out);  // what help shows after the options, or null
};

// Runs launcher-pack with the program's arguments; returns the exit status.
// Progress is shown on `err` only when `errIsTerminal` is set.
int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
           bool errIsTerminal = false);

// The subcommands (cli/commands.cpp lists them).
const std::vector<Command>& Commands();

// The exit status of work that ended so: 0 when done, 2 for misuse, 1 for every refusal.
int ExitStatus(pe::Refusal kind);

// Tells `err` "launcher-pack: warning: SUBJECT: MESSAGE", with --quiet too; both escaped.
void Warn(std::ostream& err, const std::string& subject, const std::string& message);

// The longest time between two lines of progress that --progress takes.
const int MAX_PROGRESS_SECONDS = 3600;

// How long work shows its progress: redrawn in place when standard error is a terminal (unless
// --quiet or --no-progress is given), as a line every few seconds when --progress asks for it
// into a file or a pipe.
ProgressMode ProgressModeOf(const Options& options);

// Tells `err` what is wrong with the command line of `command` and where help is; returns 2.
int BadUsage(std::ostream& err, const std::string& command, const std::string& why);

// The exit status of a command's work, its refusal told to `err`: misuse as BadUsage does, any
// other as "launcher-pack: TEXT", escaped for the terminal.
int Ended(std::ostream& err, const std::string& command, const pe::Result& result);

int RunCreate(const Options& options, std::ostream& out, std::ostream& err);
int RunList(const Options& options, std::ostream& out, std::ostream& err);
int RunWrap(const Options& options, std::ostream& out, std::ostream& err);
int RunVerify(const Options& options, std::ostream& out, std::ostream& err);
int RunExtract(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace pack
