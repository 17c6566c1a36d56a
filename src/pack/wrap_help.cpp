// The settings keys from their table, and the limits of a package and of a launcher.
#include "pack/wrap_help.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "image/languages.h"
#include "image/text_boxes.h"
#include "lzma/lzma_header.h"
#include "pack/brand_settings.h"
#include "pack/compress_settings.h"
#include "pack/mapped_file.h"
#include "pack/wrap_output.h"
#include "payload/entry_name.h"
#include "payload/payload_walk.h"

namespace pack {

namespace {

// Prints the closing part of wrap's help: the settings keys, the rules for texts, the stub's text
// boxes and the limits. PrintWrapHelp drives it, gathering pairs of name and description from the
// key tables and the limit functions. PrintRows lays out each set in two columns, and Broken wraps
// the second. The boxes are read from the stub that DefaultStub finds; PrintTextBoxes also works
// alone on a given path.
enum { LINE_WIDTH = 79 };

// `text` broken at spaces into lines of at most `width` characters, where it can be.
std::vector<std::string> Broken(const std::string& text, size_t width) {
    // Starts with one empty line, so even an empty text yields a line and PrintRows may read
    // lines[0].
    std::vector<std::string> lines(1);
    for (size_t at = 0; at < text.size();) {
        // Without a further space find gives npos, which min turns into the text's end, so the
        // last word is taken whole.
        size_t end = std::min(text.find(' ', at), text.size());
        std::string word = text.substr(at, end - at);
        // The 1 is the space before the word: at width 10, "abcde" takes "fghi" (5 + 1 + 4 = 10)
        // but not "fghij" (11). An empty line takes any word, so one longer than the width stands
        // unbroken and overruns.
        if (!lines.back().empty() && lines.back().size() + 1 + word.size() > width)
            lines.emplace_back();
        lines.back() += (lines.back().empty() ? "" : " ") + word;
        at = end + 1;
    }
    return lines;
}

// Rows of two columns, the first padded to the widest, the second broken to the line's width.
void PrintRows(const std::vector<std::pair<std::string, std::string>>& rows, std::ostream& out) {
    size_t width = 0;
    for (const auto& row : rows) width = std::max(width, row.first.size());
    // Two spaces stand before the first column and at least two after it: a widest key of 10 gives
    // an indent of 14 and leaves 79 - 14 = 65 characters for the text.
    std::string indent(width + 4, ' ');
    for (const auto& row : rows) {
        // The first column must stay within 75 characters, since this subtraction is unsigned and
        // would wrap to a huge width.
        std::vector<std::string> lines = Broken(row.second, LINE_WIDTH - indent.size());
        out << "  " << row.first << std::string(width + 2 - row.first.size(), ' ') << lines[0]
            << '\n';
        for (size_t i = 1; i < lines.size(); ++i) out << indent << lines[i] << '\n';
    }
}

std::vector<std::pair<std::string, std::string>> PackageLimits() {
    return {
        {"the package", "1 to " + std::to_string(payload::MAX_ENTRIES) +
                            " files, exactly one of them setup.exe in any letter case"},
        {"a file", "1 byte to below 4 GiB, a regular file"},
        {"its name", "a plain file name of at most " +
                         std::to_string(payload::NAME_BUFFER_BYTES - 1) +
                         " bytes that Windows writes as given: no dot or space at its end, no "
                         "device (CON, NUL.txt, COM1, CONIN$...), none that differs from another "
                         "only in letter case"},
        {"its path", "at most " +
                         std::to_string(payload::PATH_LIMIT - payload::BUILDER_RUN_FOLDER_LENGTH) +
                         " characters, as the run folder may take " +
                         std::to_string(payload::BUILDER_RUN_FOLDER_LENGTH) + " of Windows' " +
                         std::to_string(payload::PATH_LIMIT)},
        {"--settings FILE", "at most 16 MiB"},
    };
}

std::vector<std::pair<std::string, std::string>> CompressionLimits() {
    return {
        {"the payload",
         "may decompress past what a launcher can hold: 32 entries below 4 GiB "
         "each, " +
             std::to_string(lzma::DECODED_MAX) + " bytes at most"},
        {"the launcher", "its compressed payload counts against its memory limit"},
        {"the dictionary",
         "at most the payload's size (and 64 MiB): the memory the launcher "
         "takes to unpack, besides its image"},
        {"defaults", "level " + std::to_string(DEFAULT_COMPRESS_LEVEL) +
                         ", the level's dictionary (0: 256KiB, 1: 1MiB, 2: 2MiB, 3-4: 4MiB, "
                         "5-6: 8MiB, 7: 16MiB, 8: 32MiB, 9: 64MiB), the x86 filter where it "
                         "makes samples of the payload smaller"},
    };
}

std::string TextBoxRow(const TextBox& box) {
    int lines = LinesThatFit(box.height);
    // A caption is described as one line whatever its height, so the height and the computed line
    // count are left out for it.
    std::string size = std::to_string(box.width) + " wide" +
                       (box.font == TextFont::CAPTION
                            ? ", 1 line, in the caption font"
                            : " by " + std::to_string(box.height) + " high, " +
                                  std::to_string(lines) + (lines == 1 ? " line" : " lines"));
    return size + ": " + std::to_string(CopiesThatFit(u'M', box.width, box.font)) +
           " capital Ms fit";
}

// `words` as lines of at most 78 characters, each indented by two spaces.
void PrintWrapped(const std::string& words, std::ostream& out) {
    std::string line;
    for (size_t from = 0; from < words.size();) {
        size_t end = std::min(words.find(' ', from), words.size());
        std::string word = words.substr(from, end - from);
        if (!line.empty() && line.size() + 1 + word.size() > 76) {
            out << "  " << line << '\n';
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        from = end + 1;
    }
    if (!line.empty()) out << "  " << line << '\n';
}

}  // namespace

void PrintTextBoxes(const std::string& stubPath, std::ostream& out) {
    MappedFile file;
    pe::Launcher launcher;
    std::vector<TextBox> boxes;
    pe::Result read = file.Open(stubPath);
    if (!read.ok()) read = pe::BadInput("cannot be read: " + read.text);
    if (read.ok()) read = pe::ReadLauncher(file.data(), size_t(file.size()), &launcher);
    if (read.ok()) read = ReadTextBoxes(launcher, &boxes);
    if (!read.ok()) {
        out << "The texts' boxes of the stub " << stubPath << " cannot be read: " << read.text
            << '\n';
        return;
    }
    out << "The texts' boxes of the stub wrap uses, in dialog units:\n";
    std::vector<std::pair<std::string, std::string>> rows = {{"the stub", stubPath}};
    for (const TextBox& box : boxes) rows.push_back({box.keys, TextBoxRow(box)});
    PrintRows(rows, out);
}

void PrintWrapHelp(std::ostream& out) {
    out << "\nSettings: the branding and compression options' names are the keys of a\n"
           "settings file, one 'key = value' a line ('#' begins a comment); an option given\n"
           "wins over the file.\n";
    std::vector<std::pair<std::string, std::string>> keys;
    for (const std::vector<BrandKey>* table : {&BrandKeys(), &CompressKeys()})
        for (const BrandKey& key : *table) keys.push_back({key.option.name, key.limits});
    PrintRows(keys, out);
    out << "Texts are UTF-8 without control characters (a line break aside), bidirectional\n"
           "overrides, byte-order marks or non-characters; widths are judged by the dialog\n"
           "and caption fonts' measured widths in dialog units, with an eighth to spare; a\n"
           "dialog grows to 1.8 times its width and a text's box to three lines to fit them.\n"
           "A settings file's section [TAG] gives the texts of a language; the tags known:\n";
    PrintWrapped(KnownLanguageTags(), out);
    std::string stub = DefaultStub();
    if (stub.empty())
        out << "No stub is installed: a text refused names its box in dialog units and how\n"
               "many characters of it fit (see --stub).\n";
    else
        PrintTextBoxes(stub, out);
    out << "\nLimits of a package and of a settings file:\n";
    PrintRows(PackageLimits(), out);
    if (!compress::CompressorAvailable()) {
        out << "\nCompression: not in this build (built without liblzma); it reads compressed\n"
               "launchers, which a launcher-pack built with liblzma writes.\n";
        return;
    }
    out << "\nCompression (--compress: one solid LZMA stream by " << compress::CompressorName()
        << ", as resource FILE 2):\n";
    PrintRows(CompressionLimits(), out);
}

}  // namespace pack
