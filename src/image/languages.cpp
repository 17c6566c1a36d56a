// Language tags mapped to the ids of Windows' resource languages, and back.
#include "image/languages.h"

#include <cstdio>

#include "pe/pe_edit.h"

namespace pack {

namespace {

struct Language {
    const char* tag;
    uint16_t id;
};

// A language alone takes its neutral id (primary language, sublanguage 0), which Windows'
// resource loader finds for any region of it; a region, the id of that region.
const Language kLanguages[] = {
    {"af", 0x0036},    {"am", 0x005E},    {"az", 0x002C},    {"be", 0x0023},
    {"bg", 0x0002},    {"bn", 0x0045},    {"ca", 0x0003},    {"cs", 0x0005},
    {"cy", 0x0052},    {"da", 0x0006},    {"de", 0x0007},    {"el", 0x0008},
    {"en", 0x0009},    {"es", 0x000A},    {"et", 0x0025},    {"eu", 0x002D},
    {"fi", 0x000B},    {"fil", 0x0064},   {"fo", 0x0038},    {"fr", 0x000C},
    {"ga", 0x003C},    {"gl", 0x0056},    {"gu", 0x0047},    {"hi", 0x0039},
    {"hr", 0x041A},    {"hu", 0x000E},    {"hy", 0x002B},    {"id", 0x0021},
    {"is", 0x000F},    {"it", 0x0010},    {"ja", 0x0011},    {"ka", 0x0037},
    {"kk", 0x003F},    {"km", 0x0053},    {"kn", 0x004B},    {"ko", 0x0012},
    {"ky", 0x0040},    {"lo", 0x0054},    {"lt", 0x0027},    {"lv", 0x0026},
    {"mk", 0x002F},    {"ml", 0x004C},    {"mn", 0x0050},    {"mr", 0x004E},
    {"ms", 0x003E},    {"mt", 0x003A},    {"nb", 0x0414},    {"ne", 0x0061},
    {"nl", 0x0013},    {"nn", 0x0814},    {"no", 0x0014},    {"pa", 0x0046},
    {"pl", 0x0015},    {"pt", 0x0016},    {"ro", 0x0018},    {"ru", 0x0019},
    {"sk", 0x001B},    {"sl", 0x0024},    {"sq", 0x001C},    {"sv", 0x001D},
    {"sw", 0x0041},    {"ta", 0x0049},    {"te", 0x004A},    {"th", 0x001E},
    {"tr", 0x001F},    {"uk", 0x0022},    {"uz", 0x0043},    {"vi", 0x002A},
    {"de-AT", 0x0C07}, {"de-CH", 0x0807}, {"de-DE", 0x0407}, {"de-LI", 0x1407},
    {"de-LU", 0x1007}, {"en-AU", 0x0C09}, {"en-CA", 0x1009}, {"en-GB", 0x0809},
    {"en-IE", 0x1809}, {"en-IN", 0x4009}, {"en-NZ", 0x1409}, {"en-ZA", 0x1C09},
    {"es-AR", 0x2C0A}, {"es-CL", 0x340A}, {"es-CO", 0x240A}, {"es-ES", 0x0C0A},
    {"es-MX", 0x080A}, {"es-US", 0x540A}, {"fr-BE", 0x080C}, {"fr-CA", 0x0C0C},
    {"fr-CH", 0x100C}, {"fr-FR", 0x040C}, {"fr-LU", 0x140C}, {"it-CH", 0x0810},
    {"it-IT", 0x0410}, {"ja-JP", 0x0411}, {"ko-KR", 0x0412}, {"nl-BE", 0x0813},
    {"nl-NL", 0x0413}, {"pl-PL", 0x0415}, {"pt-BR", 0x0416}, {"pt-PT", 0x0816},
    {"ru-RU", 0x0419}, {"sv-FI", 0x081D}, {"sv-SE", 0x041D}, {"tr-TR", 0x041F},
    {"uk-UA", 0x0422}, {"zh-CN", 0x0804}, {"zh-HK", 0x0C04}, {"zh-MO", 0x1404},
    {"zh-SG", 0x1004}, {"zh-TW", 0x0404},
};

// Languages written right to left: their dialogs would need a mirrored layout.
const char* const kRightToLeft[] = {"ar", "ckb", "dv", "fa", "he", "ps", "sd", "syr", "ug", "ur",
                                    "yi"};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool SameTag(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return i == a.size() && !b[i];
}

std::string PrimaryOf(const std::string& tag) { return tag.substr(0, tag.find('-')); }

}  // namespace

pe::Result ReadLanguageTag(const std::string& tag, uint16_t* id) {
    for (const char* rtl : kRightToLeft) {
        if (SameTag(PrimaryOf(tag), rtl))
            return pe::Refused(
                "a language written right to left: the launcher's dialogs are "
                "laid out left to right only");
    }
    if (SameTag(tag, "en-US"))
        return pe::Refused(
            "English (United States) is the base language: give its texts "
            "outside any section");
    for (const Language& l : kLanguages) {
        if (SameTag(tag, l.tag)) return *id = l.id, pe::Done();
    }
    return pe::Refused(
        "an unknown language tag: give a language (de, ja) or a language and "
        "region (fr-CA, pt-BR); launcher-pack help wrap lists them");
}

std::string LanguageTag(uint16_t id) {
    if (id == pe::LANGUAGE_EN_US) return "en-US";
    for (const Language& l : kLanguages) {
        if (l.id == id) return l.tag;
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%04X", unsigned(id));
    return hex;
}

std::string KnownLanguageTags() {
    std::string tags;
    for (const Language& l : kLanguages) tags += (tags.empty() ? "" : " ") + std::string(l.tag);
    return tags;
}

}  // namespace pack
