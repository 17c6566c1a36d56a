// launcher-pack create: a payload from files, refused whole when the launcher would refuse it.
#include <filesystem>

#include "pack/cli.h"
#include "pack/file_io.h"
#include "pack/payload_builder.h"

namespace pack {

namespace {

struct CreateArgs {
    std::string out;
    std::vector<std::string> files;
};

bool ParseCreateArgs(const std::vector<std::string>& args, CreateArgs* parsed, std::ostream& err) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size()) {
            parsed->out = args[++i];
        } else if (!args[i].empty() && args[i][0] == '-') {
            err << "launcher-pack create: unknown or incomplete option '" << args[i] << "'\n";
            return false;
        } else {
            parsed->files.push_back(args[i]);
        }
    }
    if (parsed->out.empty() || parsed->files.empty()) {
        err << "Usage: launcher-pack create -o OUT FILE...\n";
        return false;
    }
    return true;
}

// Reads one file into an entry named by its own file name; "" or why it is refused.
std::string LoadEntry(const std::string& file, PackEntry* entry) {
    std::string why;
    if (!ReadWholeFile(file, &entry->data, &why)) return "cannot be read: " + why;
    if (entry->data.empty()) return "is empty (a payload cannot carry an empty file)";
    entry->name = std::filesystem::path(file).filename().string();
    why = CheckEntryName(entry->name);
    if (!why.empty()) return "cannot be an entry: " + why;
    return "";
}

}  // namespace

int RunCreate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CreateArgs parsed;
    if (!ParseCreateArgs(args, &parsed, err)) return EXIT_BAD_USAGE;
    std::vector<PackEntry> entries(parsed.files.size());
    std::vector<std::string> names;
    for (size_t i = 0; i < parsed.files.size(); ++i) {
        std::string why = LoadEntry(parsed.files[i], &entries[i]);
        if (!why.empty()) {
            err << "launcher-pack create: " << parsed.files[i] << ": " << why << '\n';
            return EXIT_BAD_INPUT;
        }
        names.push_back(entries[i].name);
    }
    std::string why = CheckEntryList(names);
    if (!why.empty()) {
        err << "launcher-pack create: refused: " << why << '\n';
        return EXIT_BAD_INPUT;
    }
    std::vector<unsigned char> bytes = BuildPayload(entries);
    if (!WriteWholeFile(parsed.out, bytes, &why)) {
        err << "launcher-pack create: " << parsed.out << ": " << why << '\n';
        return EXIT_BAD_INPUT;
    }
    out << "wrote " << parsed.out << ": " << entries.size() << " entries, " << bytes.size()
        << " bytes\n";
    return EXIT_OK;
}

}  // namespace pack
