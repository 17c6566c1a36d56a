// Reading wrap's compression keys: a method, a level of 0 to 9, a dictionary in bytes, KiB or MiB.
#include "pack/compress_settings.h"

#include <cctype>

#include "lzma/lzma_header.h"
#include "pe/pe_text.h"

namespace pack {

namespace {

const char DICTIONARY_LIMITS[] = "4 KiB to 64 MiB, in bytes, KiB or MiB (65536, 64KiB, 8MiB)";

// Each of these reads a setting's value; refused, with why, when it is not one.
pe::Result ReadMethod(const std::string& value, bool* on) {
    *on = value == "lzma";
    return *on || value == "none" ? pe::Done() : pe::BadInput("it is neither lzma nor none");
}

pe::Result ReadLevel(const std::string& value, unsigned* level) {
    if (value.size() != 1 || value[0] < '0' || value[0] > '9')
        return pe::BadInput("it is not one of 0 to 9");
    *level = unsigned(value[0] - '0');
    return pe::Done();
}

pe::Result ReadDictionary(const std::string& value, uint32_t* bytes) {
    size_t digits = 0;
    while (digits < value.size() && std::isdigit((unsigned char)value[digits])) ++digits;
    std::string unit = value.substr(digits);
    int shift = unit.empty() ? 0 : unit == "KiB" ? 10 : unit == "MiB" ? 20 : -1;
    // Eleven digits already pass the limit in any unit, so the number cannot overflow.
    uint64_t number = 0;
    for (size_t i = 0; i < digits && i < 11; ++i) number = number * 10 + uint64_t(value[i] - '0');
    uint64_t size = shift < 0 || digits == 0 || digits > 11 ? 0 : number << shift;
    if (size < lzma::DICTIONARY_MIN || size > lzma::DICTIONARY_MAX)
        return pe::BadInput(std::string("it is not ") + DICTIONARY_LIMITS);
    *bytes = uint32_t(size);
    return pe::Done();
}

// The last setting of `key` among `settings`, or null.
const BrandSetting* Last(const std::vector<BrandSetting>& settings, const std::string& key) {
    const BrandSetting* found = nullptr;
    for (const BrandSetting& s : settings)
        if (s.key == key) found = &s;
    return found;
}

// The setting of `key` in effect: the command line's last, else the file's; null when neither.
const BrandSetting* Pick(const std::vector<BrandSetting>& fromFile,
                         const std::vector<BrandSetting>& fromCommandLine, const std::string& key) {
    const BrandSetting* given = Last(fromCommandLine, key);
    return given ? given : Last(fromFile, key);
}

// How a refusal names a setting: "FILE:LINE: key" or "--key 'value'".
std::string Named(const BrandSetting& s) {
    return s.fileLine.empty() ? "--" + s.key + " " + pe::Quoted(s.value)
                              : s.fileLine + ": " + s.key;
}

// What reading the value of setting `s` gave, a refusal naming the setting.
pe::Result ValueOf(const BrandSetting& s, const pe::Result& read) {
    return read.ok() ? read : pe::BadInput(Named(s) + ": " + read.text);
}

// Every compression key, whether this build can compress or not.
const std::vector<BrandKey>& AllCompressKeys() {
    static const std::vector<BrandKey> keys = {
        {{"compress", 0, "METHOD", false, "compress the payload: lzma (alone) or none", "lzma"},
         "lzma or none (the default without it: stored as it is)"},
        {{"compress-level", 0, "LEVEL", false, "the compression level, 0 to 9 (default 9)"},
         "0 to 9, only with compress = lzma"},
        {{"dictionary", 0, "SIZE", false, "the LZMA dictionary, as 65536, 64KiB or 8MiB"},
         "4 KiB to 64 MiB, as 65536, 64KiB or 8MiB, only with compress = lzma; the launcher "
         "takes this much memory to unpack"},
    };
    return keys;
}

}  // namespace

const std::vector<BrandKey>& CompressKeys() {
    static const std::vector<BrandKey> none;
    return compress::CompressorAvailable() ? AllCompressKeys() : none;
}

std::string NotInThisBuild(const std::string& key) {
    if (compress::CompressorAvailable()) return "";
    for (const BrandKey& k : AllCompressKeys())
        if (key == k.option.name)
            return " (this launcher-pack cannot compress: it was built without liblzma; it reads "
                   "compressed launchers)";
    return "";
}

pe::Result MakeCompression(const std::vector<BrandSetting>& fromFile,
                           const std::vector<BrandSetting>& fromCommandLine, Compression* c) {
    const BrandSetting* method = Pick(fromFile, fromCommandLine, "compress");
    pe::Result read = method ? ValueOf(*method, ReadMethod(method->value, &c->on)) : pe::Done();
    if (!read.ok()) return read;
    // Compression turned off on the command line takes the file's level and dictionary with it.
    std::vector<BrandSetting> none;
    bool offHere = method && !c->on && Last(fromCommandLine, "compress");
    const std::vector<BrandSetting>& file = offHere ? none : fromFile;
    const BrandSetting* level = Pick(file, fromCommandLine, "compress-level");
    const BrandSetting* dictionary = Pick(file, fromCommandLine, "dictionary");
    c->settings.level = DEFAULT_COMPRESS_LEVEL;
    c->settings.dictionaryBytes = 0;
    c->settings.x86 = compress::X86_AUTO;
    if (level) read = ValueOf(*level, ReadLevel(level->value, &c->settings.level));
    if (read.ok() && dictionary)
        read =
            ValueOf(*dictionary, ReadDictionary(dictionary->value, &c->settings.dictionaryBytes));
    if (!read.ok()) return read;
    const BrandSetting* stray = level ? level : dictionary;
    // A settings file's bad line is bad input, as every other one; the command line's, misuse.
    pe::Refusal kind =
        stray && stray->fileLine.empty() ? pe::Refusal::MISUSE : pe::Refusal::BAD_INPUT;
    if (stray && !c->on)
        return pe::Refuse(kind, Named(*stray) +
                                    ": a level or a dictionary needs compression "
                                    "(--compress or compress = lzma)");
    return pe::Done();
}

// Takes the largest unit that divides the size evenly, so nothing is rounded: 8388608 gives "8
// MiB", 1572864 gives "1536 KiB" and 5000 gives "5000 bytes".
std::string DictionaryText(uint32_t bytes) {
    if (bytes % (1 << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes % (1 << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace pack
