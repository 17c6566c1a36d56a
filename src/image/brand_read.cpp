// ReadBranding: the launcher's texts, icon, version fields and wait classes, each checked as
// the launcher will use it.
#include "image/brand_resources.h"
#include "image/launcher_brand.h"
#include "pe/pe_edit.h"
#include "pe/pe_strings.h"

namespace pack {

namespace {

bool Fail(std::string* why, const std::string& reason) {
    *why = reason;
    return false;
}

// Every language's template of dialog `id`: the system may show any of them.
bool ReadDialogsOf(const pe::Launcher& l, uint16_t id, std::vector<pe::DialogTemplate>* dialogs,
                   std::string* why) {
    const pe::ResourceName* name = pe::FindNumbered(l.resources, pe::TYPE_DIALOG, id);
    std::string where = "dialog " + std::to_string(id) + ": ";
    if (!name) return Fail(why, "the launcher has no dialog " + std::to_string(id));
    dialogs->resize(name->languages.size());
    for (size_t i = 0; i < dialogs->size(); ++i) {
        if (!pe::ReadDialog(LeafBytes(l, name->languages[i]), &(*dialogs)[i], why))
            return Fail(why, where + *why);
    }
    return true;
}

bool NeedItem(const pe::DialogTemplate& d, uint16_t dialog, uint32_t id, std::string* why) {
    if (pe::FindItem(d, id)) return true;
    return Fail(why, "dialog " + std::to_string(dialog) + " has no control " + std::to_string(id));
}

bool ReadQuestion(const pe::DialogTemplate& d, BrandingView* v, uint32_t* messageStyle,
                  std::string* why) {
    if (!NeedItem(d, IDD_LAUNCHER_DIALOG, COMMAND_OK, why) ||
        !NeedItem(d, IDD_LAUNCHER_DIALOG, COMMAND_CANCEL, why) ||
        !NeedItem(d, IDD_LAUNCHER_DIALOG, IDC_MESSAGE, why))
        return false;
    std::string misplaced = WhyBarIsMisplaced(d);
    if (!misplaced.empty()) return Fail(why, "dialog 102: " + misplaced);
    const pe::DialogItem* message = pe::FindItem(d, IDC_MESSAGE);
    *messageStyle = message->style;
    v->title = d.title.text;
    v->prompt = ShownByStatic(message->title.text, message->style);
    return true;
}

bool ReadFailure(pe::DialogTemplate& d, BrandingView* v, std::string* why) {
    if (!NeedItem(d, IDD_FAILURE_DIALOG, COMMAND_CANCEL, why)) return false;
    pe::DialogItem* failure = FailureStatic(d);
    if (!failure) return Fail(why, "dialog 132 does not hold exactly one static");
    v->failureTitle = d.title.text;
    v->failure = ShownByStatic(failure->title.text, failure->style);
    return true;
}

// Every language is checked, the last read first so that the first language's texts are shown.
bool ReadDialogs(const pe::Launcher& l, BrandingView* v, uint32_t* messageStyle, std::string* why) {
    std::vector<pe::DialogTemplate> questions, failures;
    if (!ReadDialogsOf(l, IDD_LAUNCHER_DIALOG, &questions, why)) return false;
    for (size_t i = questions.size(); i-- > 0;) {
        if (!ReadQuestion(questions[i], v, messageStyle, why)) return false;
    }
    if (!ReadDialogsOf(l, IDD_FAILURE_DIALOG, &failures, why)) return false;
    for (size_t i = failures.size(); i-- > 0;) {
        if (!ReadFailure(failures[i], v, why)) return false;
    }
    return true;
}

// The stored wait classes: from 30008 up to the first empty string, none after a gap.
bool ReadWaitClasses(const std::vector<std::u16string>& strings, BrandingView* v,
                     std::string* why) {
    v->waitClasses.clear();
    bool ended = false;
    for (uint32_t i = 0; i < MAX_WAIT_CLASSES; ++i) {
        const std::u16string& s = strings[pe::StringIndexOf(IDS_WAIT_CLASS_FIRST + i)];
        std::string id = std::to_string(IDS_WAIT_CLASS_FIRST + i);
        if (s.empty()) {
            ended = true;
            continue;
        }
        if (ended)
            return Fail(why, "wait class " + id +
                                 " follows an empty one, where the "
                                 "launcher stops reading");
        std::string name;
        for (char16_t c : s) name.push_back(c < 0x80 ? char(c) : '\x01');
        std::string reason = WhyWaitClassIsBad(name);
        if (!reason.empty()) return Fail(why, "wait class " + id + ": " + reason);
        v->waitClasses.push_back(name);
    }
    return true;
}

// An ASCII string of the launcher's (the silent arguments, the program to run), as the
// launcher reads it: empty when none is stored, else checked by `check`; `what` names it.
bool ReadAsciiString(const std::u16string& stored, std::string* text,
                     std::string (*check)(const std::string&), const char* what, std::string* why) {
    text->clear();
    if (stored.empty()) return true;
    for (char16_t c : stored) text->push_back(c < 0x80 ? char(c) : '\x01');
    std::string reason = check(*text);
    return reason.empty() || Fail(why, what + (": " + reason));
}

bool ReadStrings(const pe::Launcher& l, BrandingView* v, uint32_t messageStyle, std::string* why) {
    const pe::ResourceName* block =
        pe::FindNumbered(l.resources, pe::TYPE_STRING, pe::StringBlockOf(IDS_WORKING));
    if (!block) return Fail(why, "the launcher has no string 30000");
    // As with the dialogs: every language checked, the first one's shown.
    for (size_t i = block->languages.size(); i-- > 0;) {
        std::vector<std::u16string> strings;
        if (!pe::ReadStringBlock(LeafBytes(l, block->languages[i]), &strings, why)) return false;
        v->working = ShownByStatic(strings[pe::StringIndexOf(IDS_WORKING)], messageStyle);
        v->usageTitle = strings[pe::StringIndexOf(IDS_USAGE_CAPTION)];
        if (v->working.empty()) return Fail(why, "string 30000 is empty");
        if (!ReadWaitClasses(strings, v, why)) return false;
        if (!ReadAsciiString(strings[pe::StringIndexOf(IDS_SILENT_ARGUMENTS)], &v->silentArguments,
                             WhySilentArgumentsAreBad, "silent arguments (string 30003)", why) ||
            !ReadAsciiString(strings[pe::StringIndexOf(IDS_RUN_PROGRAM)], &v->run,
                             WhyRunProgramIsBad, "the program to run (string 30005)", why))
            return false;
    }
    return true;
}

bool ReadIcon(const pe::Launcher& l, BrandingView* v, std::string* why) {
    const pe::ResourceName* group =
        pe::FindNumbered(l.resources, pe::TYPE_GROUP_ICON, IDR_MAINFRAME);
    if (!group) return true;
    if (!pe::ReadIconGroup(LeafBytes(l, group->languages[0]), &v->icon, why))
        return Fail(why, "icon group 128: " + *why);
    for (pe::IconImage& image : v->icon) {
        const pe::ResourceName* icon = pe::FindNumbered(l.resources, pe::TYPE_ICON, image.id);
        if (!icon)
            return Fail(why, "icon group 128 lists icon " + std::to_string(image.id) +
                                 ", which the launcher does not hold");
        std::vector<unsigned char> data = LeafBytes(l, icon->languages[0]);
        image.png = data.size() >= 4 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N';
    }
    return true;
}

bool ReadVersion(const pe::Launcher& l, BrandingView* v, std::string* why) {
    const pe::ResourceName* version = pe::FindNumbered(l.resources, pe::TYPE_VERSION, 1);
    if (!version) return true;
    v->hasVersion = true;
    return pe::ReadVersionInfo(LeafBytes(l, version->languages[0]), &v->version, why);
}

}  // namespace

pe::Result ReadBranding(const pe::Launcher& l, BrandingView* v) {
    *v = BrandingView();
    uint32_t messageStyle = 0;
    std::string why;
    bool read = ReadDialogs(l, v, &messageStyle, &why) && ReadStrings(l, v, messageStyle, &why) &&
                ReadIcon(l, v, &why) && ReadVersion(l, v, &why) &&
                ReadExecutionLevel(l, &v->executionLevel, &why);
    return read ? pe::Done() : pe::Refuse(pe::Refusal::BAD_INPUT, why);
}

}  // namespace pack
