// A certificate's distinguished name as text, one form for the Linux and the Windows tool.
#pragma once

#include <cstddef>
#include <string>

#include "pe/pe_result.h"

namespace signature {

// The DER Name `der` as "CN=Acme Signer, O=Acme GmbH": the most particular part first, values
// in UTF-8 escaped the RFC 2253 way, a multi-valued part joined by " + "; refused when the bytes
// are not a Name.
pe::Result NameText(const unsigned char* der, size_t size, std::string* text);

}  // namespace signature
