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
pe::Result ReadDialogsOf(const pe::Launcher& l, uint16_t id,
                         std::vector<pe::DialogTemplate>* dialogs) {
    const pe::ResourceName* name = pe::FindNumbered(l.resources, pe::TYPE_DIALOG, id);
    if (!name) return pe::BadInput("the launcher has no dialog " + std::to_string(id));
    dialogs->resize(name->languages.size());
    for (size_t i = 0; i < dialogs->size(); ++i) {
        std::string where = "dialog " + std::to_string(id) + InLanguage(name->languages[i]);
        pe::Result read = pe::ReadDialog(LeafBytes(l, name->languages[i]), &(*dialogs)[i]);
        if (!read.ok()) return pe::Within(where + ": ", read);
    }
    return pe::Done();
}

pe::Result NeedItem(const pe::DialogTemplate& d, uint16_t dialog, uint32_t id) {
    if (pe::FindItem(d, id)) return pe::Done();
    return pe::BadInput("dialog " + std::to_string(dialog) + " has no control " +
                        std::to_string(id));
}

pe::Result ReadQuestion(const pe::DialogTemplate& d, TextsView* v, uint32_t* messageStyle) {
    for (uint32_t id : {uint32_t(COMMAND_OK), uint32_t(COMMAND_CANCEL), uint32_t(IDC_MESSAGE)}) {
        pe::Result found = NeedItem(d, IDD_LAUNCHER_DIALOG, id);
        if (!found.ok()) return found;
    }
    pe::Result bar = CheckBarPlace(d);
    if (!bar.ok()) return pe::BadInput("dialog 102: " + bar.text);
    const pe::DialogItem* message = pe::FindItem(d, IDC_MESSAGE);
    *messageStyle = message->style;
    v->title = d.title.text;
    v->prompt = ShownByStatic(message->title.text, message->style);
    v->yes = pe::FindItem(d, COMMAND_OK)->title.text;
    v->no = pe::FindItem(d, COMMAND_CANCEL)->title.text;
    return pe::Done();
}

pe::Result ReadFailure(pe::DialogTemplate& d, TextsView* v) {
    pe::Result found = NeedItem(d, IDD_FAILURE_DIALOG, COMMAND_CANCEL);
    if (!found.ok()) return found;
    pe::DialogItem* failure = FailureStatic(d);
    if (!failure) return pe::BadInput("dialog 132 does not hold exactly one static");
    v->failureTitle = d.title.text;
    v->failure = ShownByStatic(failure->title.text, failure->style);
    v->cancel = pe::FindItem(d, COMMAND_CANCEL)->title.text;
    return pe::Done();
}

// The view of each language, in the order of the resource tree; every resource of the texts
// must come in the same languages, or the system would mix the texts of two.
pe::Result SameLanguages(const pe::Launcher& l, std::vector<TextsView>* views) {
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
            return pe::BadInput(std::string(what[n]) + " is not in the languages of dialog 102");
    }
    return pe::Done();
}

// Every language is read and checked.
pe::Result ReadDialogs(const pe::Launcher& l, std::vector<TextsView>* views,
                       uint32_t* messageStyle) {
    std::vector<pe::DialogTemplate> questions, failures;
    pe::Result read = ReadDialogsOf(l, IDD_LAUNCHER_DIALOG, &questions);
    if (read.ok()) read = ReadDialogsOf(l, IDD_FAILURE_DIALOG, &failures);
    if (!read.ok()) return read;
    if (!pe::FindNumbered(l.resources, pe::TYPE_STRING, pe::StringBlockOf(IDS_WORKING)))
        return pe::BadInput("the launcher has no string 30000");
    read = SameLanguages(l, views);
    for (size_t i = 0; i < views->size() && read.ok(); ++i) {
        read = ReadQuestion(questions[i], &(*views)[i], messageStyle);
        if (read.ok()) read = ReadFailure(failures[i], &(*views)[i]);
    }
    return read;
}

// The stored wait classes: from 30008 up to the first empty string, none after a gap.
pe::Result ReadWaitClasses(const std::vector<std::u16string>& strings, BrandingView* v) {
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
            return pe::BadInput("wait class " + id +
                                " follows an empty one, where the "
                                "launcher stops reading");
        std::string name;
        for (char16_t c : s) name.push_back(c < 0x80 ? char(c) : '\x01');
        pe::Result checked = CheckWaitClassName(name);
        if (!checked.ok()) return pe::BadInput("wait class " + id + ": " + checked.text);
        v->waitClasses.push_back(name);
    }
    return pe::Done();
}

// An ASCII string of the launcher's (the silent arguments, the program to run), as the
// launcher reads it: empty when none is stored, else checked by `check`; `what` names it.
pe::Result ReadAsciiString(const std::u16string& stored, std::string* text,
                           pe::Result (*check)(const std::string&), const char* what) {
    text->clear();
    if (stored.empty()) return pe::Done();
    for (char16_t c : stored) text->push_back(c < 0x80 ? char(c) : '\x01');
    pe::Result checked = check(*text);
    return checked.ok() ? checked : pe::BadInput(what + (": " + checked.text));
}

// The base's wait classes, silent arguments and program to run.
pe::Result ReadRunStrings(const std::vector<std::u16string>& strings, BrandingView* v) {
    pe::Result read = ReadWaitClasses(strings, v);
    if (read.ok())
        read =
            ReadAsciiString(strings[pe::StringIndexOf(IDS_SILENT_ARGUMENTS)], &v->silentArguments,
                            CheckSilentArgumentsText, "silent arguments (string 30003)");
    if (read.ok())
        read = ReadAsciiString(strings[pe::StringIndexOf(IDS_RUN_PROGRAM)], &v->run,
                               CheckRunProgramName, "the program to run (string 30005)");
    return read;
}

// The string table of each language: its texts, and the wait classes and silent arguments,
// which the run reads in the user's language and so must be the same in every one.
pe::Result ReadStrings(const pe::Launcher& l, std::vector<TextsView>* views, BrandingView* v,
                       uint32_t messageStyle) {
    const pe::ResourceName* block =
        pe::FindNumbered(l.resources, pe::TYPE_STRING, pe::StringBlockOf(IDS_WORKING));
    size_t base = size_t(BaseLeaf(*block) - block->languages.data());
    std::vector<std::u16string> baseStrings;
    for (size_t i : OrderFrom(base, views->size())) {
        std::vector<std::u16string> strings;
        std::string in = InLanguage(block->languages[i]);
        pe::Result read = pe::ReadStringBlock(LeafBytes(l, block->languages[i]), &strings);
        if (!read.ok()) return pe::Within("the string table" + in + ": ", read);
        TextsView& view = (*views)[i];
        view.working = ShownByStatic(strings[pe::StringIndexOf(IDS_WORKING)], messageStyle);
        view.usageTitle = strings[pe::StringIndexOf(IDS_USAGE_CAPTION)];
        view.usage = strings[pe::StringIndexOf(IDS_USAGE)];
        if (view.working.empty()) return pe::BadInput("string 30000" + in + " is empty");
        if (i == base) {
            baseStrings = strings;
            read = ReadRunStrings(strings, v);
            if (!read.ok()) return read;
        } else if (!SameRunStrings(baseStrings, strings)) {
            return pe::BadInput("the string table" + in +
                                " holds other wait classes, silent arguments or program to run "
                                "than the base's");
        }
    }
    return pe::Done();
}

pe::Result ReadIcon(const pe::Launcher& l, BrandingView* v) {
    const pe::ResourceName* group =
        pe::FindNumbered(l.resources, pe::TYPE_GROUP_ICON, IDR_MAINFRAME);
    if (!group) return pe::Done();
    pe::Result read = pe::ReadIconGroup(LeafBytes(l, group->languages[0]), &v->icon);
    if (!read.ok()) return pe::Within("icon group 128: ", read);
    for (pe::IconImage& image : v->icon) {
        const pe::ResourceName* icon = pe::FindNumbered(l.resources, pe::TYPE_ICON, image.id);
        if (!icon)
            return pe::BadInput("icon group 128 lists icon " + std::to_string(image.id) +
                                ", which the launcher does not hold");
        std::vector<unsigned char> data = LeafBytes(l, icon->languages[0]);
        image.png = data.size() >= 4 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N';
    }
    return pe::Done();
}

pe::Result ReadVersion(const pe::Launcher& l, BrandingView* v) {
    const pe::ResourceName* version = pe::FindNumbered(l.resources, pe::TYPE_VERSION, 1);
    if (!version) return pe::Done();
    v->hasVersion = true;
    return pe::ReadVersionInfo(LeafBytes(l, version->languages[0]), &v->version);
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
    std::vector<TextsView> views;
    pe::Result read = ReadDialogs(l, &views, &messageStyle);
    if (read.ok()) read = ReadStrings(l, &views, v, messageStyle);
    if (read.ok()) read = ReadIcon(l, v);
    if (read.ok()) read = ReadVersion(l, v);
    if (read.ok()) read = ReadExecutionLevel(l, &v->executionLevel);
    if (!read.ok()) return pe::BadInput(read.text);
    SortLanguages(views, l, v);
    return pe::Done();
}

}  // namespace pack
