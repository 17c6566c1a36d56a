// wrap's compression: its options and settings keys, the command line over the settings file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compress/payload_compressor.h"
#include "pack/brand_settings.h"
#include "pe/pe_result.h"

namespace pack {

// The default level, chosen by measurement (docs/launcher-pack.md says why); the dictionary is
// the level's own unless given: 64 MiB at level 9.
enum : unsigned { DEFAULT_COMPRESS_LEVEL = 9 };

struct Compression {
    bool on = false;
    compress::Settings settings;  // the dictionary is still to be capped at the payload's size
};

// The compression keys, one row each: wrap's options and the settings file's keys; none where
// this build cannot compress.
const std::vector<BrandKey>& CompressKeys();

// Why `key`, unknown to this build, is missing: " (...)" for a compression key in a build
// without liblzma, else "".
std::string NotInThisBuild(const std::string& key);

// The compression of the file's settings with the command line's over them; a command line's
// --compress=none drops the file's level and dictionary with its compression. A value is
// refused as BAD_INPUT, a level or dictionary without compression as MISUSE.
pe::Result MakeCompression(const std::vector<BrandSetting>& fromFile,
                           const std::vector<BrandSetting>& fromCommandLine,
                           Compression* compression);

// A dictionary as messages and list show it: "8 MiB", "64 KiB" or "5000 bytes".
std::string DictionaryText(uint32_t bytes);

}  // namespace pack
