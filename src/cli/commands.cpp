// The table of launcher-pack's subcommands; a new subcommand is one more row.
#include "cli/cli.h"
#include "compress/payload_compressor.h"
#include "pack/brand_settings.h"
#include "pack/compress_settings.h"
#include "pack/wrap_help.h"

namespace pack {

namespace {

// Describes each subcommand as data: its texts, options, operand limits and the function that runs
// it. Commands() puts the rows together from literals, the helpers here and the key tables for
// branding and compression. The dispatcher reads the result to find a command, parse its options,
// count its operands and print its help, and adds the shared options itself. ANY is the largest
// size_t, so as an upper limit no operand count can exceed it.
const size_t ANY = size_t(-1);

// Shared by create, wrap and extract. The name is fixed because their run functions and the check
// for empty names look the option up as "output"; only the value's name and the help differ.
OptionDef Output(const char* valueName, const char* help) {
    return {"output", 'o', valueName, false, help};
}

// A setting's row of the settings table, as wrap's option.
OptionDef OptionOf(const SettingDef& s) {
    // The values go in by position, so their order must follow OptionDef's members.
    return {s.name, s.letter, s.valueName, s.repeatable, s.help, s.bareValue};
}

const OptionDef QUIET = {"quiet", 'q', nullptr, false, "print nothing but errors and warnings"};

// wrap's own options, then its branding and the settings file that may hold it.
std::vector<OptionDef> WrapOptions() {
    std::vector<OptionDef> options = {
        Output("OUT.exe", "write the launcher to this file (required)"),
        {"stub", 's', "STUB.exe", false, "the launcher stub to wrap (default: the installed one)"},
        QUIET,
        {"settings", 0, "FILE", false,
         "branding from FILE's 'key = value' lines; options override it"}};
    // A key added to either table becomes an option of wrap with no change here, and
    // CommandLineSettings finds its values under the same name. Compression comes first and so
    // stands above the branding in the help.
    for (const std::vector<BrandKey>* table : {&CompressKeys(), &BrandKeys()}) {
        for (const BrandKey& key : *table) options.push_back(OptionOf(key.option));
    }
    return options;
}

// wrap's arguments as --help shows them; --compress only where this build can compress.
const char* WrapUsage() {
    // This picks the usage text only; the option rows are taken from CompressKeys() either way.
    return compress::CompressorAvailable()
               ? "-o OUT.exe [--stub STUB.exe] [--settings FILE] [--compress] "
                 "[--silent-arguments ARGS] [BRANDING...] FILE...|DIR"
               : "-o OUT.exe [--stub STUB.exe] [--settings FILE] [--silent-arguments ARGS] "
                 "[BRANDING...] FILE...|DIR";
}

}  // namespace

const std::vector<Command>& Commands() {
    // Built at the first call and kept, so pointers to its rows stay valid. The two numbers in a
    // row are the least and the most operands: 1 and 1 for list means exactly one file, 1 and ANY
    // for create one or more. The rows' order is the order in which the general help lists the
    // commands.
    static const std::vector<Command> commands = {
        {"create",
         "-o OUT FILE...",
         "write a payload of the FILEs, in the order given, each under its own file name",
         {Output("OUT", "write the payload to this file (required)"), QUIET},
         1,
         ANY,
         RunCreate,
         nullptr},
        {"list",
         "[--format=tsv|json] FILE",
         "print the entries of a payload or of a launcher's payload, or where and why it is "
         "malformed",
         {{"format", 0, "FORMAT", false,
           "tsv (the default: tab-separated, with a header) or json"}},
         1,
         1,
         RunList,
         nullptr},
        {"wrap", WrapUsage(),
         "write a launcher: the stub (default: the installed one, or the build tree's) with the "
         "package as its payload",
         WrapOptions(), 1, ANY, RunWrap, PrintWrapHelp},
        {"extract",
         "-o DIR [--force] FILE",
         "write the entries of a launcher's or a payload's payload into DIR, all of them or none",
         {Output("DIR", "the folder to write into, made when missing (required)"),
          {"force", 'f', nullptr, false, "replace files of the entries' names already in DIR"},
          QUIET},
         1,
         1,
         RunExtract,
         nullptr},
        {"verify",
         "FILE",
         "check a launcher or a payload against every rule the launcher applies, and a "
         "launcher against its checksum and its signature (not the signer's trust, which is "
         "the system's to judge); exit 0, 1 or 2 (misuse)",
         {QUIET},
         1,
         1,
         RunVerify,
         nullptr},
    };
    return commands;
}

}  // namespace pack
