// ApplyBranding: every setting checked before the output is planned, so a refusal writes nothing.
#include "image/launcher_brand.h"

#include <algorithm>
#include <cctype>

#include "image/brand_resources.h"
#include "image/text_fit.h"
#include "payload/entry_name.h"
#include "payload/payload_records.h"
#include "pe/pe_text.h"

namespace pack {

bool BrandTexts::Empty() const {
    return !title && !prompt && !working && !failure && !yes && !no && !cancel && !usage;
}

BrandTexts BrandTexts::With(const BrandTexts& over) const {
    BrandTexts merged = *this;
    for (auto field :
         {&BrandTexts::title, &BrandTexts::prompt, &BrandTexts::working, &BrandTexts::failure,
          &BrandTexts::yes, &BrandTexts::no, &BrandTexts::cancel, &BrandTexts::usage}) {
        if (over.*field) merged.*field = over.*field;
    }
    return merged;
}

bool Branding::Empty() const {
    return texts.Empty() && languages.empty() && !iconPath && versionInfo.empty() &&
           waitClasses.empty() && !silentArguments && !run && !executionLevel;
}

std::string BrandingView::Program() const { return run.empty() ? payload::INSTALLER_NAME : run; }

std::string Branding::Refusal(const std::string& id, const std::string& what,
                              const std::string& reason) const {
    auto line = fileLines.find(id);
    if (line == fileLines.end()) return "--" + what + ": " + reason;
    return line->second + ": " + what + ": " + reason;
}

namespace {

enum : uint32_t { DIALOG_CLASS_ATOM = 32770 };

// Whether the system reads `name` as the dialog class's atom: "#" and decimal digits alone (any
// leading zeros) are an integer atom; its low 16 bits are taken too, as a system that keeps
// only those would read it (Wine finds no window by a value past 16 bits).
bool IsDialogClassAtom(const std::string& name) {
    if (name.size() < 2 || name[0] != '#') return false;
    uint32_t low16 = 0;
    for (size_t i = 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        low16 = (low16 * 10 + uint32_t(name[i] - '0')) & 0xFFFF;
    }
    return low16 == DIALOG_CLASS_ATOM;
}

}  // namespace

pe::Result CheckValueBytes(const std::string& key, uint64_t bytes) {
    // Windows opens paths of up to 32767 UTF-16 units, each of at most 3 bytes of UTF-8.
    enum : uint64_t { PATH_BYTES_LIMIT = 3 * 32767 };
    if (key == "wait-window" && bytes > MAX_WAIT_CLASS_LENGTH)
        return pe::Refused(std::to_string(bytes) + " characters; at most " +
                           std::to_string(MAX_WAIT_CLASS_LENGTH) + " fit in a class name");
    // No UTF-8 sequence gives more UTF-16 units than a third of its bytes.
    if (key == "version-info" && bytes > 3 * uint64_t(pe::VERSION_TEXT_LIMIT))
        return pe::Refused(std::to_string(bytes) + " bytes; no more than " +
                           std::to_string(3 * pe::VERSION_TEXT_LIMIT) +
                           " bytes of UTF-8 give the " + std::to_string(pe::VERSION_TEXT_LIMIT) +
                           " characters that fit");
    if (key == "icon" && bytes > PATH_BYTES_LIMIT)
        return pe::Refused("a path of " + std::to_string(bytes) +
                           " bytes; no system opens one of more than " +
                           std::to_string(uint64_t(PATH_BYTES_LIMIT)));
    return pe::Done();
}

pe::Result CheckWaitClassName(const std::string& name) {
    if (name.empty()) return pe::Refused("the class name is empty");
    pe::Result length = CheckValueBytes("wait-window", name.size());
    if (!length.ok()) return length;
    for (char c : name) {
        if (c < 0x20 || c > 0x7E)
            return pe::Refused("only printable ASCII characters can be looked up");
    }
    // The launcher's own hidden dialog is of the dialog class: it would wait for itself.
    if (IsDialogClassAtom(name))
        return pe::Refused(
            "the launcher's own dialog is of that class (#32770, the dialogs' class)");
    return pe::Done();
}

pe::Result CheckSilentArgumentsText(const std::string& arguments) {
    if (arguments.empty()) return pe::Refused("they are empty");
    if (arguments.size() > MAX_SILENT_ARGUMENTS_LENGTH)
        return pe::Refused(std::to_string(arguments.size()) + " bytes, longer than " +
                           std::to_string(MAX_SILENT_ARGUMENTS_LENGTH));
    // The launcher reads them as ANSI text and widens them byte by byte.
    for (char c : arguments) {
        if (c < 0x20 || c > 0x7E)
            return pe::Refused("only printable ASCII characters can be stored");
    }
    return pe::Done();
}

pe::Result CheckRunProgramName(const std::string& name) {
    if (name.empty()) return pe::Refused("the name is empty");
    if (name.size() >= payload::NAME_BUFFER_BYTES)
        return pe::Refused(std::to_string(name.size()) + " bytes; an entry's name has at most " +
                           std::to_string(payload::NAME_BUFFER_BYTES - 1));
    // The launcher reads it as ANSI text, as it reads the entries' names.
    for (char c : name) {
        if (c < 0x20 || c > 0x7E)
            return pe::Refused("only printable ASCII characters can be stored");
        if (std::string("\\/:<>\"|?*").find(c) != std::string::npos)
            return pe::Refused("it is not a plain file name");
    }
    std::string end = name.size() < 4 ? "" : name.substr(name.size() - 4);
    for (char& c : end) c = char(std::tolower((unsigned char)c));
    if (end != ".exe" && !payload::IsInstallerPackageName(name.c_str()))
        return pe::Refused("the launcher starts an .exe, or an .msi through msiexec");
    return pe::Done();
}

pe::Result CheckUsageText(const std::string& usage) {
    // The launcher reads the /? text in the system's code page into 512 bytes, where a
    // character outside ASCII may take two; a message box of more lines leaves a small screen.
    enum { USAGE_BYTES = 511, USAGE_LINES = 30 };
    if (usage.size() > 3 * uint64_t(USAGE_BYTES))
        return pe::Refused("it is too long: " + std::to_string(usage.size()) +
                           " bytes; the launcher reads " + std::to_string(int(USAGE_BYTES)) +
                           " at most");
    std::u16string text;
    if (!pe::Utf8ToUtf16(usage, &text)) return pe::Refused("it is not valid UTF-8");
    size_t bytes = 0;
    for (char16_t c : text) bytes += c < 0x80 ? 1 : 2;
    if (bytes > USAGE_BYTES)
        return pe::Refused("it is too long: " + std::to_string(bytes) +
                           " bytes in a code page of two bytes a character outside ASCII; the "
                           "launcher reads " +
                           std::to_string(int(USAGE_BYTES)) + " at most");
    // A message box lays out tabs itself.
    std::replace(text.begin(), text.end(), u'\t', u' ');
    pe::Result showable = CheckTextShowable(text);
    if (!showable.ok()) return showable;
    if (LinesOf(text) > USAGE_LINES)
        return pe::Refused("it has " + std::to_string(LinesOf(text)) + " lines where " +
                           std::to_string(int(USAGE_LINES)) + " fit");
    return pe::Done();
}

pe::Result CheckWaitClassCount(size_t count) {
    if (count <= MAX_WAIT_CLASSES) return pe::Done();
    return pe::Refused(std::to_string(count) + " window classes; at most " +
                       std::to_string(MAX_WAIT_CLASSES) + " can be waited for");
}

pe::Result ApplyBranding(const Branding& branding, pe::Launcher* launcher) {
    pe::Result applied = ApplyTexts(branding, launcher);
    if (applied.ok()) applied = ApplyIcon(branding, launcher);
    if (applied.ok()) applied = ApplyVersion(branding, launcher);
    if (applied.ok()) applied = ApplyExecutionLevel(branding, launcher);
    if (!applied.ok()) return applied;
    // The tree's vectors may have moved: find the payload's leaf again.
    pe::FindPayloadAgain(launcher);
    return pe::Done();
}

}  // namespace pack
