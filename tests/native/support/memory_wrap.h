// wrap's rebuild without files: a stub's bytes and payload bytes in, the launcher's bytes out.
#pragma once

#include <string>
#include <vector>

#include "image/launcher_image.h"

namespace pack_test {

// The launcher made of a stub read (and perhaps edited) in `launcher`, with `payload` as its
// "FILE" `payloadId` (2: a compressed payload's container).
std::vector<unsigned char> WrapLauncherInMemory(const pe::Launcher& launcher,
                                                const std::vector<unsigned char>& payload,
                                                std::string* why,
                                                uint16_t payloadId = pe::PAYLOAD_STORED_ID);

// The launcher made of `stub` with `payload` as its "FILE" 1; empty, with the reason in
// `why`, when the stub is refused.
std::vector<unsigned char> WrapInMemory(const std::vector<unsigned char>& stub,
                                        const std::vector<unsigned char>& payload,
                                        std::string* why);

}  // namespace pack_test
