// What a launcher keeps of the sample product when wrap is not told otherwise.
#include "pack/sample_warnings.h"

#include <algorithm>

#include "pack/mapped_file.h"
#include "pack/payload_builder.h"
#include "pe/pe_text.h"
#include "supervision/supervision_step.h"

namespace pack {

namespace {

const char16_t SAMPLE_TITLE[] = u"Brelvane 2.0 Setup";
const char16_t SAMPLE_PROMPT[] = u"Do you wish to install Brelvane now ?";

// Whether `bytes` hold `text` in ASCII or in UTF-16, as a program names a window class.
bool Names(const unsigned char* bytes, uint64_t size, const std::string& text) {
    std::string wide;
    for (char c : text) wide += std::string(1, c) + '\0';
    const unsigned char* end = bytes + size;
    auto holds = [&](const std::string& form) {
        return std::search(bytes, end, form.begin(), form.end()) != end;
    };
    return holds(text) || holds(wide);
}

// Whether the installer of `files` names one of the built-in wait classes; true when it
// cannot be read, as nothing is known then.
bool InstallerNamesBuiltInClasses(const std::vector<PackageFile>& files) {
    for (const PackageFile& f : files) {
        MappedFile installer;
        if (!IsInstallerEntry(f.name)) continue;
        if (!installer.Open(f.path).ok()) return true;
        for (int i = 0; BuiltInWaitClass(i); ++i) {
            if (Names(installer.data(), installer.size(), BuiltInWaitClass(i))) return true;
        }
        return false;
    }
    return true;
}

std::string Quoted(const std::u16string& text) { return "\"" + pe::Utf16ToUtf8(text) + "\""; }

}  // namespace

void WarnOfSample(const BrandingView& view, const std::string& output,
                  const std::vector<PackageFile>& files, WorkSink& sink) {
    bool title = view.title == SAMPLE_TITLE, prompt = view.prompt == SAMPLE_PROMPT;
    std::string options = title && prompt ? "--title and --prompt" : title ? "--title" : "--prompt";
    if (prompt)
        sink.Warning("", output + " asks " + Quoted(view.prompt) + "; brand it with " + options);
    else if (title)
        sink.Warning("", output + " is titled " + Quoted(view.title) + "; brand it with " + options);
    if (!view.waitClasses.empty() || InstallerNamesBuiltInClasses(files)) return;
    std::string classes;
    for (int i = 0; BuiltInWaitClass(i); ++i)
        classes += (i ? " and " : "") + std::string(BuiltInWaitClass(i));
    sink.Warning("", output + " waits for the sample's window classes " + classes +
                         ", which its setup.exe does not name; name your installer's with "
                         "--wait-window");
}

}  // namespace pack
