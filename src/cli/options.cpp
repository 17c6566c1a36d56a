// The GNU reading of a subcommand's arguments, by its table of options.
#include "cli/options.h"

#include "pack/compress_settings.h"
#include "pe/pe_text.h"

namespace pack {

namespace {

// Turns an argument list into option values and operands, and stops at the first error with its
// text. ParseOptions walks the arguments and sends those that start with a dash to ReadLong or
// ReadShort, which look the option up in the caller's table and store it through Record. Both move
// the shared index on when a value is the next argument. Options recorded before an error stay in
// the result.
const OptionDef* FindLong(const std::vector<OptionDef>& defs, const std::string& name) {
    for (const OptionDef& def : defs) {
        if (name == def.name) return &def;
    }
    return nullptr;
}

const OptionDef* FindLetter(const std::vector<OptionDef>& defs, char letter) {
    for (const OptionDef& def : defs) {
        // A letter of 0 means no short form, so a NUL character in an argument must not match it.
        if (def.letter != 0 && def.letter == letter) return &def;
    }
    return nullptr;
}

std::string Named(const OptionDef& def) { return "'--" + std::string(def.name) + "'"; }

pe::Result Misuse(const std::string& text) { return pe::Refuse(pe::Refusal::MISUSE, text); }

// Records one use of an option; refused when it may not be given again.
pe::Result Record(const OptionDef& def, const std::string& value, Options* options) {
    std::vector<std::string>& values = options->values[def.name];
    if (!values.empty() && !def.repeatable) return Misuse("option " + Named(def) + " given twice");
    values.push_back(value);
    return pe::Done();
}

// --name, --name=VALUE, --name VALUE, or --name alone for an optional value; `next` moves past a
// value taken from the next argument.
pe::Result ReadLong(const std::vector<OptionDef>& defs, const std::vector<std::string>& args,
                    size_t* next, Options* options) {
    const std::string& arg = args[*next];
    size_t equals = arg.find('=');
    const OptionDef* def = FindLong(defs, arg.substr(2, equals - 2));
    if (!def)
        return Misuse("unrecognized option " + pe::Quoted(arg.substr(0, equals)) +
                      NotInThisBuild(arg.substr(2, equals - 2)));
    if (!def->valueName && equals != std::string::npos)
        return Misuse("option " + Named(*def) + " takes no value");
    if (!def->valueName) return Record(*def, "", options);
    if (equals != std::string::npos) return Record(*def, arg.substr(equals + 1), options);
    // An optional value is only ever taken after '=', as GNU does.
    if (def->bareValue) return Record(*def, def->bareValue, options);
    if (*next + 1 == args.size()) return Misuse("option " + Named(*def) + " needs a value");
    return Record(*def, args[++*next], options);
}

// -a, -ab (flags bundled), -xVALUE or -x VALUE.
pe::Result ReadShort(const std::vector<OptionDef>& defs, const std::vector<std::string>& args,
                     size_t* next, Options* options) {
    const std::string& arg = args[*next];
    for (size_t at = 1; at < arg.size(); ++at) {
        const OptionDef* def = FindLetter(defs, arg[at]);
        if (!def) return Misuse("unrecognized option '-" + arg.substr(at, 1) + "'");
        if (!def->valueName) {
            pe::Result recorded = Record(*def, "", options);
            if (!recorded.ok()) return recorded;
            continue;
        }
        if (at + 1 < arg.size()) return Record(*def, arg.substr(at + 1), options);
        if (*next + 1 == args.size())
            return Misuse("option '-" + arg.substr(at, 1) + "' needs a value");
        return Record(*def, args[++*next], options);
    }
    return pe::Done();
}

}  // namespace

std::string Options::Value(const std::string& name) const {
    auto found = values.find(name);
    return found == values.end() ? "" : found->second.back();
}

std::vector<std::string> Options::Values(const std::string& name) const {
    auto found = values.find(name);
    return found == values.end() ? std::vector<std::string>() : found->second;
}

pe::Result ParseOptions(const std::vector<OptionDef>& defs, const std::vector<std::string>& args,
                        Options* options) {
    bool operandsOnly = false;
    for (size_t next = 0; next < args.size(); ++next) {
        const std::string& arg = args[next];
        pe::Result read;
        if (operandsOnly || arg.size() < 2 || arg[0] != '-')
            options->operands.push_back(arg);
        else if (arg == "--")
            operandsOnly = true;
        else if (arg[1] == '-')
            read = ReadLong(defs, args, &next, options);
        else
            read = ReadShort(defs, args, &next, options);
        if (!read.ok()) return read;
    }
    return pe::Done();
}

}  // namespace pack
