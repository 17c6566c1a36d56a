// launcher-pack's dispatch: --help, --version, help COMMAND, the subcommand's options.
#include "cli/cli.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "compress/payload_compressor.h"
#include "image/loadable.h"
#include "pack/printable.h"
#include "pe/pe_text.h"

namespace pack {

namespace {

// Turns the program's arguments into one run of a subcommand, and its outcome into an exit status.
// RunCli skips progress options ahead of the command's name, answers --help, --version and help
// itself, and hands other names to RunCommand if the table has them. RunCommand parses against the
// command's options plus the shared ones, checks what was given, and only then calls the command's
// run function. Those functions come back here through ProgressModeOf, BadUsage and Ended, which
// keeps messages and exit statuses alike across commands.
const OptionDef HELP_OPTION = {"help", 'h', nullptr, false, "print this help and exit"};
const OptionDef PROGRESS_OPTIONS[] = {
    {"progress", 0, "SECONDS", false,
     "show progress, also into a file or a pipe: there a line every SECONDS (default 5)", "5"},
    {"no-progress", 0, nullptr, false, "show no progress, also on a terminal"}};

// Every command may run long, so every one takes the progress options.
std::vector<OptionDef> OptionsOf(const Command& command) {
    // A copy, so the shared table stays as it is; the added options come last and so stand below
    // the command's own in the help.
    std::vector<OptionDef> defs = command.options;
    defs.insert(defs.end(), std::begin(PROGRESS_OPTIONS), std::end(PROGRESS_OPTIONS));
    defs.push_back(HELP_OPTION);
    return defs;
}

// Refused as misuse, with why, when the progress options cannot be followed.
pe::Result CheckProgressOptions(const Options& options) {
    if (options.Has("progress") && options.Has("no-progress"))
        return pe::Refuse(pe::Refusal::MISUSE, "give '--progress' or '--no-progress', not both");
    if (!options.Has("progress")) return pe::Done();
    std::string value = options.Value("progress");
    char* end = nullptr;
    double seconds = std::strtod(value.c_str(), &end);
    // strtod alone would let too much through: "" gives 0, and "5s" gives 5 with `end` left at the
    // "s". The range is tested as a negated "inside" because strtod also reads "nan", for which
    // both comparisons are false, so it is refused too.
    if (value.empty() || *end != '\0' || !(seconds >= 0 && seconds <= MAX_PROGRESS_SECONDS))
        return pe::Refuse(pe::Refusal::MISUSE, "'--progress' takes seconds from 0 to " +
                                                   std::to_string(MAX_PROGRESS_SECONDS) + ", not " +
                                                   pe::Quoted(value));
    return pe::Done();
}

// The limits every command applies, one line each.
void PrintLimits(std::ostream& out) {
    out << "\nLimits:\n  a launcher takes at most " << pe::MAX_LAUNCHER_MIB
        << " MiB in memory; 32-bit Windows cannot load a larger one\n";
}

void PrintHelp(std::ostream& out) {
    out << "Usage: launcher-pack COMMAND [OPTION]... ARGS...\n"
           "Builds and checks the payload that the setup launcher carries.\n\nCommands:\n";
    for (const Command& command : Commands()) {
        out << "  launcher-pack " << command.name << ' ' << command.usage << "\n      "
            << command.summary << '\n';
    }
    out << "\n'launcher-pack help COMMAND' describes a command and its options.\n"
           "'launcher-pack --version' prints the version.\n"
           "Exit status: 0 on success (with warnings or without), 1 when refused, 2 for bad "
           "usage.\n";
    PrintLimits(out);
}

// "-o, --output=OUT" as the help shows an option.
std::string Synopsis(const OptionDef& def) {
    // Four blanks take the place of "-o, " when there is no letter, so the long names line up. A
    // value that may be left out stands in brackets: the progress option gives "
    // --progress[=SECONDS]", while a value that must be given shows as "--output=OUT".
    std::string text = def.letter ? std::string("-") + def.letter + ", " : "    ";
    text += "--" + std::string(def.name);
    if (def.valueName)
        text +=
            (def.bareValue ? "[=" : "=") + std::string(def.valueName) + (def.bareValue ? "]" : "");
    return text;
}

void PrintCommandHelp(const Command& command, std::ostream& out) {
    out << "Usage: launcher-pack " << command.name << ' ' << command.usage << '\n'
        << command.summary << "\n\nOptions:\n";
    size_t width = 0;
    // The first pass finds the widest synopsis, the second pads to it. Both must go over the same
    // options: then width + 2 - size is at least 2 and the unsigned subtraction cannot wrap. With
    // a width of 24, a synopsis of 16 characters gets 10 blanks.
    for (const OptionDef& def : OptionsOf(command)) width = std::max(width, Synopsis(def).size());
    for (const OptionDef& def : OptionsOf(command)) {
        std::string synopsis = Synopsis(def);
        out << "  " << synopsis << std::string(width + 2 - synopsis.size(), ' ') << def.help
            << '\n';
    }
    if (command.printDetails) command.printDetails(out);
    PrintLimits(out);
}

// The pointer leads into the table that Commands() keeps for the whole run, so callers may hold it
// without owning it; null means no such name. Names must match exactly, case included.
const Command* FindCommand(const std::string& name) {
    for (const Command& command : Commands()) {
        if (name == command.name) return &command;
    }
    return nullptr;
}

int UnknownCommand(std::ostream& err, const std::string& name) {
    err << "launcher-pack: " << Printable(pe::Quoted(name))
        << " is not a command (see launcher-pack --help)\n";
    return EXIT_BAD_USAGE;
}

// launcher-pack help [COMMAND]
int RunHelp(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        PrintHelp(out);
        return EXIT_OK;
    }
    if (args.size() > 1) return BadUsage(err, "help", "give one command at most");
    const Command* command = FindCommand(args[0]);
    if (!command) return UnknownCommand(err, args[0]);
    PrintCommandHelp(*command, out);
    return EXIT_OK;
}

// An option naming a file or folder given as "" would fail later, far from its cause.
pe::Result CheckPathsNamed(const Options& options) {
    for (const char* name : {"output", "stub", "settings"}) {
        // Only an option that was given is looked at; one left out passes here.
        if (options.Has(name) && options.Value(name).empty())
            return pe::Refuse(pe::Refusal::MISUSE, "option '--" + std::string(name) +
                                                       "' needs a name, not an empty one");
    }
    return pe::Done();
}

int RunCommand(const Command& command, const std::vector<std::string>& args, std::ostream& out,
               std::ostream& err, bool errIsTerminal) {
    Options options;
    options.errIsTerminal = errIsTerminal;
    pe::Result parsed = ParseOptions(OptionsOf(command), args, &options);
    if (!parsed.ok()) return BadUsage(err, command.name, parsed.text);
    // Answered before paths and operand counts are checked, so "wrap --help" works with no
    // operands. An option that does not parse is still refused first.
    if (options.Has("help")) {
        PrintCommandHelp(command, out);
        return EXIT_OK;
    }
    parsed = CheckPathsNamed(options);
    if (parsed.ok()) parsed = CheckProgressOptions(options);
    if (!parsed.ok()) return BadUsage(err, command.name, parsed.text);
    // The run functions rely on this check: some read operands[0] without looking, which holds
    // only because their rows ask for at least one operand.
    size_t count = options.operands.size();
    if (count < command.minOperands) return BadUsage(err, command.name, "too few arguments");
    if (count > command.maxOperands) return BadUsage(err, command.name, "too many arguments");
    // A stream without a buffer drops whatever is written to it, so --quiet needs no test in the
    // commands themselves. `err` is handed on unchanged and still shows warnings and refusals.
    std::ostream discard(nullptr);
    return command.run(options, options.Has("quiet") ? discard : out, err);
}

// "--progress[=SECONDS]" or "--no-progress", which may also come before the command.
bool IsProgressOption(const std::string& arg) {
    // rfind from position 0 is a test for the prefix. The "=" belongs to it, so that a longer name
    // such as "--progressive" does not match; a value counts here only when attached, as in
    // "--progress=2".
    return arg == "--progress" || arg.rfind("--progress=", 0) == 0 || arg == "--no-progress";
}

}  // namespace

int ExitStatus(pe::Refusal kind) {
    switch (kind) {
        case pe::Refusal::NONE:
            return EXIT_OK;
        case pe::Refusal::MISUSE:
            return EXIT_BAD_USAGE;
        // Every kind of refusal but misuse ends in 1, so a new kind needs no case here unless it
        // wants a status of its own.
        default:
            return EXIT_BAD_INPUT;
    }
}

// A warning is printed even with --quiet: it tells of a launcher that will not do its work.
void Warn(std::ostream& err, const std::string& subject, const std::string& message) {
    err << "launcher-pack: warning: " << Printable(subject.empty() ? "" : subject + ": ")
        << Printable(message) << '\n';
}

ProgressMode ProgressModeOf(const Options& options) {
    ProgressMode mode;
    bool asked = options.Has("progress");
    // Without --progress, progress shows only on a terminal and without --quiet. With it, neither
    // a pipe nor --quiet holds it back: "--quiet --progress=2" into a file gives LINES with an
    // interval of 2. --no-progress is tested first and leaves the mode at its defaults.
    if (options.Has("no-progress") || (!asked && (!options.errIsTerminal || options.Has("quiet"))))
        return mode;
    mode.kind = options.errIsTerminal ? ProgressMode::IN_PLACE : ProgressMode::LINES;
    // Converted without checks because RunCommand has already passed the text through
    // CheckProgressOptions; a caller that skips that step would lose the range limit.
    if (asked) mode.interval = std::strtod(options.Value("progress").c_str(), nullptr);
    return mode;
}

int BadUsage(std::ostream& err, const std::string& command, const std::string& why) {
    err << "launcher-pack: " << Printable(command) << ": " << Printable(why)
        << "\nTry 'launcher-pack help " << command << "' for more information.\n";
    return ExitStatus(pe::Refusal::MISUSE);
}

int Ended(std::ostream& err, const std::string& command, const pe::Result& result) {
    // Misuse takes the other road to gain the hint about help. A result that is ok prints nothing,
    // so commands may end with this call whatever happened.
    if (result.kind == pe::Refusal::MISUSE) return BadUsage(err, command, result.text);
    if (!result.ok()) err << "launcher-pack: " << Printable(result.text) << '\n';
    return ExitStatus(result.kind);
}

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
           bool errIsTerminal) {
    int at = 1;
    while (at < argc && IsProgressOption(argv[at])) ++at;
    // Nothing, or only progress options, was given: the help goes to `err` with status 2, whereas
    // help that was asked for goes to `out` with 0.
    if (at == argc) {
        PrintHelp(err);
        return EXIT_BAD_USAGE;
    }
    // For "--no-progress wrap -o a.exe dir", `leading` holds "--no-progress", `first` becomes
    // "wrap" and `args` holds the three words after it.
    std::vector<std::string> leading(argv + 1, argv + at);
    std::vector<std::string> args(argv + at + 1, argv + argc);
    std::string first = argv[at];
    if (first == "--help" || first == "-h") return RunHelp({}, out, err);
    if (first == "--version" && !args.empty()) {
        err << "launcher-pack: --version takes no arguments (see launcher-pack --help)\n";
        return EXIT_BAD_USAGE;
    }
    if (first == "--version") {
        std::string library = compress::CompressorName();
        out << "launcher-pack " << LAUNCHER_PACK_VERSION << '\n'
            << (library.empty() ? "cannot compress: built without liblzma"
                                : "compresses with " + library)
            << '\n';
        return EXIT_OK;
    }
    if (first == "help") return RunHelp(args, out, err);
    const Command* command = FindCommand(first);
    // Done only after help and --version are dealt with, so leading progress options do not count
    // as their arguments: "--no-progress help wrap" still gives help one name.
    args.insert(args.begin(), leading.begin(), leading.end());  // the command's own, as if after it
    return command ? RunCommand(*command, args, out, err, errIsTerminal)
                   : UnknownCommand(err, first);
}

}  // namespace pack
