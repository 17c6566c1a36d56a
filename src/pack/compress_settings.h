// wrap's compression: its options and settings keys, the command line over the settings file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/options.h"
#include "compress/payload_compressor.h"
#include "pack/brand_settings.h"

namespace pack {

// The defaults, chosen by measurement (docs/launcher-pack.md says why).
enum : unsigned { DEFAULT_COMPRESS_LEVEL = 9 };
enum : uint32_t { DEFAULT_DICTIONARY_BYTES = 64 << 20 };

struct Compression {
    bool on = false;
    compress::Settings settings;  // the dictionary is still to be capped at the payload's size
};

// The compression keys, one row each: wrap's options and the settings file's keys.
const std::vector<BrandKey>& CompressKeys();
const std::vector<OptionDef>& CompressOptions();

// Whether a refusal is of a value (bad input) or of a level or dictionary without compression
// (bad usage).
enum CompressFault { COMPRESS_OK, COMPRESS_BAD_VALUE, COMPRESS_MISUSE };

// The compression of the file's settings with the command line's over them; a command line's
// --compress=none drops the file's level and dictionary with its compression.
CompressFault MakeCompression(const std::vector<BrandSetting>& fromFile, const Options& options,
                              Compression* compression, std::string* why);

// A dictionary as messages and list show it: "8 MiB", "64 KiB" or "5000 bytes".
std::string DictionaryText(uint32_t bytes);

}  // namespace pack
