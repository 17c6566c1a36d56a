// The languages a launcher's texts may be given in: language tags and Windows' language ids.
#pragma once

#include <cstdint>
#include <string>

#include "pe/pe_result.h"

namespace pack {

// The id Windows files resources of language `tag` under ("de" 0x0007, "fr-CA" 0x0C0C), letter
// case ignored; refused, with why, when it has none (unknown, written right to left, the base).
pe::Result ReadLanguageTag(const std::string& tag, uint16_t* id);

// The tag of language `id`, as the tag is best written ("fr-CA"); its hex value when unknown.
std::string LanguageTag(uint16_t id);

// Every tag known, separated by spaces, for help to list.
std::string KnownLanguageTags();

}  // namespace pack
