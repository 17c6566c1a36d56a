// launcher-pack create: a payload from files, refused whole when the launcher would refuse it.
#include <filesystem>

#include "pack/cli.h"
#include "pack/file_io.h"
#include "pack/payload_builder.h"

namespace pack {

namespace {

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

int RunCreate(const Options& options, std::ostream& out, std::ostream& err) {
    if (!options.Has("output")) return BadUsage(err, "create", "no output given (-o OUT)");
    const std::vector<std::string>& files = options.operands;
    std::vector<PackEntry> entries(files.size());
    std::vector<std::string> names;
    for (size_t i = 0; i < files.size(); ++i) {
        std::string why = LoadEntry(files[i], &entries[i]);
        if (!why.empty()) return Fail(err, files[i], why);
        names.push_back(entries[i].name);
    }
    std::string why = CheckEntryList(names);
    if (!why.empty()) return Fail(err, "", "the package is refused: " + why);
    std::vector<unsigned char> bytes = BuildPayload(entries);
    std::string output = options.Value("output");
    if (!WriteWholeFile(output, bytes, &why)) return Fail(err, output, why);
    out << "wrote " << output << ": " << entries.size() << " entries, " << bytes.size()
        << " bytes\n";
    return EXIT_OK;
}

}  // namespace pack
