// A file that list and verify are handed: a built launcher or a raw payload.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace pack {

// Whether the bytes begin as a Windows executable does (MZ, and "PE\0\0" where it points).
bool LooksLikeLauncher(const std::vector<unsigned char>& bytes);

// Keeps in `bytes` only the payload: the "FILE" 1 resource of a launcher, or a raw payload
// as it is. A broken launcher, or a file that is neither, is refused with the reason in `why`.
bool KeepPayload(std::vector<unsigned char>* bytes, std::string* why);

// Reads `path` and keeps its payload; on failure tells `err` why.
// `launcher` (when given) is set to whether the file was a launcher.
bool ReadPayloadFile(const std::string& path, std::vector<unsigned char>* bytes, bool* launcher,
                     std::ostream& err);

}  // namespace pack
