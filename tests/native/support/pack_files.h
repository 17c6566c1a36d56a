// Helpers of the native launcher-pack tests: real files in a fresh directory per test, and
// launcher-pack run in-process with its outputs caught.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pack_test {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

struct PackRun {
    int status;
    std::string out, err;
};

// launcher-pack with these arguments (without the program's name).
PackRun Pack(std::vector<std::string> args);

// What wrap makes of `stub` and a classic `payload`: the rebuild with the payload as "FILE" 1 and
// the checksum of each of its entries beside it as "FILE" 3; empty, with why, when refused.
Bytes WrapAsWrapDoes(const Bytes& stub, const Bytes& payload, std::string* why);

Bytes ReadAll(const fs::path& path);
void WriteAll(const fs::path& path, const Bytes& bytes);
Bytes Text(const std::string& text);
// The headers of a 32-bit Windows program (i386), enough for setup.exe to draw no warning.
Bytes ProgramHeaders();

// The little-endian values at `at`, read by the library's checked reader (0 past the end).
uint16_t Read16At(const Bytes& bytes, size_t at);
uint32_t Read32At(const Bytes& bytes, size_t at);

// A fresh directory for each test, named after it and removed after it.
class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes `bytes` to `name` inside the directory, making folders on the way.
    std::string File(const std::string& name, const Bytes& bytes);
    // Writes an executable edited by the test with its checksum made right again, as the
    // linker would have written it: the edit is the fault under test, not damage.
    std::string Executable(const std::string& name, Bytes bytes);
    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

}  // namespace pack_test
