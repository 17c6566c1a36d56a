// ApplyBranding: every setting checked before the output is planned, so a refusal writes nothing.
#include "image/launcher_brand.h"

#include "image/brand_resources.h"

namespace pack {

bool Branding::Empty() const {
    return !title && !prompt && !working && !failure && !iconPath && versionInfo.empty() &&
           waitClasses.empty() && !silentArguments;
}

std::string Branding::Refusal(const std::string& id, const std::string& what,
                              const std::string& reason) const {
    auto line = fileLines.find(id);
    if (line == fileLines.end()) return "--" + what + ": " + reason;
    return line->second + ": " + what + ": " + reason;
}

std::string WhyWaitClassIsBad(const std::string& name) {
    if (name.empty()) return "the class name is empty";
    if (name.size() > MAX_WAIT_CLASS_LENGTH)
        return "longer than " + std::to_string(MAX_WAIT_CLASS_LENGTH) + " characters";
    for (char c : name) {
        if (c < 0x20 || c > 0x7E) return "only printable ASCII characters can be looked up";
    }
    // The launcher's own hidden dialog is of the dialog class: it would wait for itself.
    if (name == "#32770") return "the launcher's own dialog is of that class";
    return "";
}

std::string WhySilentArgumentsAreBad(const std::string& arguments) {
    if (arguments.empty()) return "they are empty";
    if (arguments.size() > MAX_SILENT_ARGUMENTS_LENGTH)
        return std::to_string(arguments.size()) + " bytes, longer than " +
               std::to_string(MAX_SILENT_ARGUMENTS_LENGTH);
    // The launcher reads them as ANSI text and widens them byte by byte.
    for (char c : arguments) {
        if (c < 0x20 || c > 0x7E) return "only printable ASCII characters can be stored";
    }
    return "";
}

bool ApplyBranding(const Branding& branding, pe::Launcher* launcher, std::string* why) {
    if (!ApplyTexts(branding, launcher, why) || !ApplyIcon(branding, launcher, why) ||
        !ApplyVersion(branding, launcher, why))
        return false;
    // The tree's vectors may have moved: find the payload's leaf again.
    launcher->payload = &pe::FindResource(launcher->resources, "FILE", 1)->languages[0];
    return true;
}

}  // namespace pack
