// The settings keys from their table, and the limits of a package and of a launcher.
#include "pack/wrap_help.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "image/loadable.h"
#include "pack/brand_settings.h"
#include "payload/payload_walk.h"

namespace pack {

namespace {

// Rows of two columns, the first padded to the widest.
void PrintRows(const std::vector<std::pair<std::string, std::string>>& rows, std::ostream& out) {
    size_t width = 0;
    for (const auto& row : rows) width = std::max(width, row.first.size());
    for (const auto& row : rows)
        out << "  " << row.first << std::string(width + 2 - row.first.size(), ' ') << row.second
            << '\n';
}

std::vector<std::pair<std::string, std::string>> PackageLimits() {
    return {
        {"the package", "1 to " + std::to_string(payload::MAX_ENTRIES) +
                            " files, exactly one of them setup.exe in any letter case"},
        {"a file", "1 byte to below 4 GiB, a regular file"},
        {"its name", "a plain file name of at most " +
                         std::to_string(payload::NAME_BUFFER_BYTES - 1) +
                         " bytes that Windows keeps as given"},
        {"the launcher", "at most " + std::to_string(pe::MAX_LAUNCHER_MIB) +
                             " MiB in memory: stub, branding and package"},
        {"--settings FILE", "at most 16 MiB"},
    };
}

}  // namespace

void PrintWrapHelp(std::ostream& out) {
    out << "\nSettings: the branding options' names are the keys of a settings file, one\n"
           "'key = value' a line ('#' begins a comment); an option given wins over the file.\n";
    std::vector<std::pair<std::string, std::string>> keys;
    for (const BrandKey& key : BrandKeys()) keys.push_back({key.option.name, key.limits});
    PrintRows(keys, out);
    out << "Texts are UTF-8 without control characters (a line break aside), bidirectional\n"
           "overrides, byte-order marks or non-characters; widths are judged by the dialog\n"
           "and caption fonts' measured widths in dialog units, with an eighth to spare.\n"
           "\nLimits:\n";
    PrintRows(PackageLimits(), out);
    out << "\nExit status: 0 when written (with or without warnings), 1 when refused,\n"
           "2 for bad usage.\n";
}

}  // namespace pack
