// ReadBranding: the launcher's texts, icon, version fields and wait classes, each checked as
// the launcher will use it.
#include <cstdio>

#include "image/brand_resources.h"
#include "image/languages.h"
#include "image/launcher_brand.h"
#include "pe/pe_edit.h"
#include "pe/pe_strings.h"

namespace pack {

namespace {

bool Fail(std::string* why, const std::string& reason) {
    *why = reason;
    return false;
}

// " in de (0x0007)", how messages name the language of a leaf; "" for English (United States),
// the one the stub is in.
std::string InLanguage(const pe::ResourceLeaf& leaf) {
    if (leaf.language == pe::LANGUAGE_EN_US) return "";
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%04X", unsigned(leaf.language & 0xFFFF));
    return " in " + LanguageTag(uint16_t(leaf.language)) + " (" + hex + ")";
}

// The indices 0 to `count` - 1 with `first` first: the base is read before the others.
std::vector<size_t> OrderFrom(size_t first, size_t count) {
    std::vector<size_t> order = {first};
    for (size_t i = 0; i < count; ++i) {
        if (i != first) order.push_back(i);
    }
    return order;
}

// Whether two blocks hold the same wait classes and silent arguments.
bool SameRunStrings(const std::vector<std::u16string>& a, const std::vector<std::u16string>& b) {
    for (uint32_t id : {IDS_SILENT_ARGUMENTS, IDS_RUN_PROGRAM})
        if (a[pe::StringIndexOf(id)] != b[pe::StringIndexOf(id)]) return false;
    for (uint32_t i = 0; i < MAX_WAIT_CLASSES; ++i) {
        uint32_t index = pe::StringIndexOf(IDS_WAIT_CLASS_FIRST + i);
        if (a[index] != b[index]) return false;
    }
    return true;
}

// Every language's template of dialog `id`: the system may show any of them.
bool ReadDialogsOf(const pe::Launcher& l, uint16_t id, std::vector<pe::DialogTemplate>* dialogs,
                   std::string* why) {
    const pe::ResourceName* name = pe::FindNumbered(l.resources, pe::TYPE_DIALOG, id);
    if (!name) return Fail(why, "the launcher has no dialog " + std::to_string(id));
    dialogs->resize(name->languages.size());
    for (size_t i = 0; i < dialogs->size(); ++i) {
        std::string where = "dialog " + std::to_string(id) + InLanguage(name->languages[i]);
        pe::Result read = pe::ReadDialog(LeafBytes(l, name->languages[i]), &(*dialogs)[i]);
        if (!read.ok()) return Fail(why, where + ": " + read.text);
    }
    return true;
}

bool NeedItem(const pe::DialogTemplate& d, uint16_t dialog, uint32_t id, std::string* why) {
    if (pe::FindItem(d, id)) return true;
    return Fail(why, "dialog " + std::to_string(dialog) + " has no control " + std::to_string(id));
}

bool ReadQuestion(const pe::DialogTemplate& d, TextsView* v, uint32_t* messageStyle,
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
    v->yes = pe::FindItem(d, COMMAND_OK)->title.text;
    v->no = pe::FindItem(d, COMMAND_CANCEL)->title.text;
    return true;
}

bool ReadFailure(pe::DialogTemplate& d, TextsView* v, std::string* why) {
    if (!NeedItem(d, IDD_FAILURE_DIALOG, COMMAND_CANCEL, why)) return false;
    pe::DialogItem* failure = FailureStatic(d);
    if (!failure) return Fail(why, "dialog 132 does not hold exactly one static");
    v->failureTitle = d.title.text;
    v->failure = ShownByStatic(failure->title.text, failure->style);
    v->cancel = pe::FindItem(d, COMMAND_CANCEL)->title.text;
    return true;
}

// The view of each language, in the order of the resource tree; every resource of the texts
// must come in the same languages, or the system would mix the texts of two.
bool SameLanguages(const pe::Launcher& l, std::vector<TextsView>* views, std::string* why) {
    const pe::ResourceName* names[] = {
        pe::FindNumbered(l.resources, pe::TYPE_DIALOG, IDD_LAUNCHER_DIALOG),
        pe::FindNumbered(l.resources, pe::TYPE_DIALOG, IDD_FAILURE_DIALOG),
        pe::FindNumbered(l.resources, pe::TYPE_STRING, pe::StringBlockOf(IDS_WORKING))};
    const char* what[] = {"dialog 102", "dialog 132", "the string table"};
    for (const pe::ResourceLeaf& leaf : names[0]->languages) {
        views->push_back(TextsView());
        views->back().language = uint16_t(leaf.language);
    }
    for (int n = 1; n < 3; ++n) {
        bool same = names[n]->languages.size() == views->size();
        for (size_t i = 0; same && i < views->size(); ++i)
            same = names[n]->languages[i].language == (*views)[i].language;
        if (!same)
            return Fail(why, std::string(what[n]) + " is not in the languages of dialog 102");
    }
    return true;
}

// Every language is read and checked.
bool ReadDialogs(const pe::Launcher& l, std::vector<TextsView>* views, uint32_t* messageStyle,
                 std::string* why) {
    std::vector<pe::DialogTemplate> questions, failures;
    if (!ReadDialogsOf(l, IDD_LAUNCHER_DIALOG, &questions, why) ||
        !ReadDialogsOf(l, IDD_FAILURE_DIALOG, &failures, why))
        return false;
    if (!pe::FindNumbered(l.resources, pe::TYPE_STRING, pe::StringBlockOf(IDS_WORKING)))
        return Fail(why, "the launcher has no string 30000");
    if (!SameLanguages(l, views, why)) return false;
    for (size_t i = 0; i < views->size(); ++i) {
        if (!ReadQuestion(questions[i], &(*views)[i], messageStyle, why) ||
            !ReadFailure(failures[i], &(*views)[i], why))
            return false;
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

// The string table of each language: its texts, and the wait classes and silent arguments,
// which the run reads in the user's language and so must be the same in every one.
bool ReadStrings(const pe::Launcher& l, std::vector<TextsView>* views, BrandingView* v,
                 uint32_t messageStyle, std::string* why) {
    const pe::ResourceName* block =
        pe::FindNumbered(l.resources, pe::TYPE_STRING, pe::StringBlockOf(IDS_WORKING));
    size_t base = size_t(BaseLeaf(*block) - block->languages.data());
    std::vector<std::u16string> baseStrings;
    for (size_t i : OrderFrom(base, views->size())) {
        std::vector<std::u16string> strings;
        std::string in = InLanguage(block->languages[i]);
        pe::Result read = pe::ReadStringBlock(LeafBytes(l, block->languages[i]), &strings);
        if (!read.ok()) return Fail(why, "the string table" + in + ": " + read.text);
        TextsView& view = (*views)[i];
        view.working = ShownByStatic(strings[pe::StringIndexOf(IDS_WORKING)], messageStyle);
        view.usageTitle = strings[pe::StringIndexOf(IDS_USAGE_CAPTION)];
        view.usage = strings[pe::StringIndexOf(IDS_USAGE)];
        if (view.working.empty()) return Fail(why, "string 30000" + in + " is empty");
        if (i == base) {
            baseStrings = strings;
            if (!ReadWaitClasses(strings, v, why)) return false;
            if (!ReadAsciiString(strings[pe::StringIndexOf(IDS_SILENT_ARGUMENTS)],
                                 &v->silentArguments, WhySilentArgumentsAreBad,
                                 "silent arguments (string 30003)", why) ||
                !ReadAsciiString(strings[pe::StringIndexOf(IDS_RUN_PROGRAM)], &v->run,
                                 WhyRunProgramIsBad, "the program to run (string 30005)", why))
                return false;
        } else if (!SameRunStrings(baseStrings, strings)) {
            return Fail(why, "the string table" + in +
                                 " holds other wait classes, silent arguments or program to run "
                                 "than the base's");
        }
    }
    return true;
}

bool ReadIcon(const pe::Launcher& l, BrandingView* v, std::string* why) {
    const pe::ResourceName* group =
        pe::FindNumbered(l.resources, pe::TYPE_GROUP_ICON, IDR_MAINFRAME);
    if (!group) return true;
    pe::Result read = pe::ReadIconGroup(LeafBytes(l, group->languages[0]), &v->icon);
    if (!read.ok()) return Fail(why, "icon group 128: " + read.text);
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
    pe::Result read = pe::ReadVersionInfo(LeafBytes(l, version->languages[0]), &v->version);
    return read.ok() || Fail(why, read.text);
}

// The base language's texts as the view's own, the others in its list.
void SortLanguages(std::vector<TextsView>& views, const pe::Launcher& l, BrandingView* v) {
    const pe::ResourceName* name =
        pe::FindNumbered(l.resources, pe::TYPE_DIALOG, IDD_LAUNCHER_DIALOG);
    uint32_t base = BaseLeaf(*name)->language;
    for (TextsView& view : views) {
        if (view.language == base)
            static_cast<TextsView&>(*v) = view;
        else
            v->languages.push_back(view);
    }
}

}  // namespace

pe::Result ReadBranding(const pe::Launcher& l, BrandingView* v) {
    *v = BrandingView();
    uint32_t messageStyle = 0;
    std::string why;
    std::vector<TextsView> views;
    bool read = ReadDialogs(l, &views, &messageStyle, &why) &&
                ReadStrings(l, &views, v, messageStyle, &why) && ReadIcon(l, v, &why) &&
                ReadVersion(l, v, &why) && ReadExecutionLevel(l, &v->executionLevel, &why);
    if (read) SortLanguages(views, l, v);
    return read ? pe::Done() : pe::Refuse(pe::Refusal::BAD_INPUT, why);
}

}  // namespace pack
