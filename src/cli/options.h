// Subcommand options declared in a table and read the GNU way.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "pe/pe_result.h"

namespace pack {

// One option of a subcommand.
struct OptionDef {
    const char* name;       // the long form, without "--"
    char letter;            // the short form, or 0 when there is none
    const char* valueName;  // what its value is called in help, or nullptr for a flag
    bool repeatable;
    const char* help;                 // one line
    const char* bareValue = nullptr;  // the value of the long form given without one, if it may be
};

// What a command line held: the values of each option given (a flag holds one "" per use),
// by long name, and the operands in order.
struct Options {
    bool Has(const std::string& name) const { return values.count(name) != 0; }
    // The value of an option that is not repeatable, or "" when it was not given.
    std::string Value(const std::string& name) const;
    // Every value of a repeatable option, in the order given.
    std::vector<std::string> Values(const std::string& name) const;

    std::map<std::string, std::vector<std::string>> values;
    std::vector<std::string> operands;
    bool errIsTerminal = false;  // not parsed: whether standard error is a terminal
};

// Reads `args` by `defs`: -x VALUE, -xVALUE, --name VALUE, --name=VALUE, flags bundled as -ab,
// and "--" before operands only. Refused as misuse, with why, when the command line is wrong.
pe::Result ParseOptions(const std::vector<OptionDef>& defs, const std::vector<std::string>& args,
                        Options* options);

}  // namespace pack
