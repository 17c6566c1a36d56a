// The GNU reading of a subcommand's arguments, by its table of options.
#include "pack/options.h"

namespace pack {

namespace {

// Sorts a subcommand's arguments into option values and operands in one pass from left to right,
// guided by a table of specs. ParseOptions picks a reader by the leading dashes, and the reader
// finds the spec and has Record store the value under the long name, so both spellings fill one
// list. A reader moves the shared index on when the value is the next argument. An empty string
// means success throughout; the first complaint ends the pass, leaving what was stored before it.
const OptionSpec* FindLong(const std::vector<OptionSpec>& specs, const std::string& name) {
    for (const OptionSpec& spec : specs) {
        if (name == spec.name) return &spec;
    }
    return nullptr;
}

const OptionSpec* FindLetter(const std::vector<OptionSpec>& specs, char letter) {
    for (const OptionSpec& spec : specs) {
        // A letter of zero marks an option that has only a long form.
        if (spec.letter != 0 && spec.letter == letter) return &spec;
    }
    return nullptr;
}

std::string Named(const OptionSpec& spec) { return "'--" + std::string(spec.name) + "'"; }

// Records one use of an option; "" or why it may not be given again.
std::string Record(const OptionSpec& spec, const std::string& value, Options* options) {
    // The list created here never stays empty, since a refusal needs an earlier value; Value
    // relies on that when it calls back().
    std::vector<std::string>& values = options->values[spec.name];
    if (!values.empty() && !spec.repeatable) return "option " + Named(spec) + " given twice";
    values.push_back(value);
    return "";
}

// --name, --name=VALUE or --name VALUE; `next` moves past a value taken from the next argument.
std::string ReadLong(const std::vector<OptionSpec>& specs, const std::vector<std::string>& args,
                     size_t* next, Options* options) {
    const std::string& arg = args[*next];
    size_t equals = arg.find('=');
    // In --format=json the sign is at 8, so 6 characters are taken: format. Without a sign, npos -
    // 2 still exceeds the argument's length and substr takes the rest.
    const OptionSpec* spec = FindLong(specs, arg.substr(2, equals - 2));
    if (!spec) return "unrecognized option '" + arg.substr(0, equals) + "'";
    if (!spec->valueName && equals != std::string::npos)
        return "option " + Named(*spec) + " takes no value";
    if (!spec->valueName) return Record(*spec, "", options);
    if (equals != std::string::npos) return Record(*spec, arg.substr(equals + 1), options);
    if (*next + 1 == args.size()) return "option " + Named(*spec) + " needs a value";
    // The next argument is taken as it stands, even if it begins with a dash.
    return Record(*spec, args[++*next], options);
}

// -a, -ab (flags bundled), -xVALUE or -x VALUE.
std::string ReadShort(const std::vector<OptionSpec>& specs, const std::vector<std::string>& args,
                      size_t* next, Options* options) {
    const std::string& arg = args[*next];
    for (size_t at = 1; at < arg.size(); ++at) {
        const OptionSpec* spec = FindLetter(specs, arg[at]);
        if (!spec) return "unrecognized option '-" + arg.substr(at, 1) + "'";
        if (!spec->valueName) {
            std::string why = Record(*spec, "", options);
            if (!why.empty()) return why;
            continue;
        }
        // The rest of the argument is the value: if a is a flag and o takes a value, -aofile
        // records a, then "file" for o.
        if (at + 1 < arg.size()) return Record(*spec, arg.substr(at + 1), options);
        if (*next + 1 == args.size()) return "option '-" + arg.substr(at, 1) + "' needs a value";
        return Record(*spec, args[++*next], options);
    }
    return "";
}

}  // namespace

std::string Options::Value(const std::string& name) const {
    auto found = values.find(name);
    // For a repeated option the last value given wins.
    return found == values.end() ? "" : found->second.back();
}

std::vector<std::string> Options::Values(const std::string& name) const {
    auto found = values.find(name);
    return found == values.end() ? std::vector<std::string>() : found->second;
}

std::string ParseOptions(const std::vector<OptionSpec>& specs, const std::vector<std::string>& args,
                         Options* options) {
    bool operandsOnly = false;
    for (size_t next = 0; next < args.size(); ++next) {
        const std::string& arg = args[next];
        std::string why;
        // A lone dash is too short to be an option and becomes an operand, as does everything
        // after the first "--".
        if (operandsOnly || arg.size() < 2 || arg[0] != '-')
            options->operands.push_back(arg);
        else if (arg == "--")
            operandsOnly = true;
        else if (arg[1] == '-')
            why = ReadLong(specs, args, &next, options);
        else
            why = ReadShort(specs, args, &next, options);
        if (!why.empty()) return why;
    }
    return "";
}

}  // namespace pack
