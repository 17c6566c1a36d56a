// Real files and in-process runs of launcher-pack for the native tests.
#include "pack_files.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "cli/cli.h"
#include "memory_wrap.h"
#include "pack/package_files.h"
#include "pack/payload_builder.h"
#include "pack/payload_listing.h"
#include "pe/pe_bytes.h"
#include "pe/pe_checksum.h"
#include "pe/pe_image.h"

namespace pack_test {

// Gives the tests a command line to call and real files to call it on. Pack puts the program's
// name in front of the arguments and returns the status with both output streams as text. The
// fixture makes one directory per test, File writes into it and returns paths fit to pass to Pack,
// and the byte helpers build or read file contents.
PackRun Pack(std::vector<std::string> args) {
    args.insert(args.begin(), "launcher-pack");
    std::vector<const char*> argv;
    // The pointers lead into `args`, which must stay unchanged until RunCli returns.
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    std::ostringstream out, err;
    int status = pack::RunCli(int(argv.size()), argv.data(), out, err);
    return {status, out.str(), err.str()};
}

Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes ProgramHeaders() {
    // A 64-byte DOS header, then the 4-byte signature and the 20-byte file header.
    Bytes b(64 + 24, 0);
    b[0] = 'M';
    b[1] = 'Z';
    b[0x3C] = 64;  // the PE header's offset
    for (unsigned char c : {'P', 'E'}) b[64 + (c == 'E')] = c;
    b[64 + 4] = 0x4C;  // i386
    b[64 + 5] = 0x01;
    b[64 + 22] = 0x02;  // an executable image
    return b;
}

uint16_t Read16At(const Bytes& bytes, size_t at) {
    return pe::ByteReader(bytes.data(), bytes.size()).U16At(at);
}

uint32_t Read32At(const Bytes& bytes, size_t at) {
    return pe::ByteReader(bytes.data(), bytes.size()).U32At(at);
}

void FilesTest::SetUp() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "-" + test->name();
    // A slash in a parameterised test's name would otherwise split the directory in two.
    for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
    dir_ = fs::temp_directory_path() / ("pack-" + std::to_string(::getpid()) + "-" + name);
    // Clears what an earlier process with the same id may have left.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
}

void FilesTest::TearDown() { fs::remove_all(dir_); }

std::string FilesTest::File(const std::string& name, const Bytes& bytes) {
    fs::path path = dir_ / name;
    fs::create_directories(path.parent_path());
    WriteAll(path, bytes);
    return path.string();
}

std::string FilesTest::Executable(const std::string& name, Bytes bytes) {
    uint32_t at = Read32At(bytes, 0x3C) + 24 + pe::OPTIONAL_CHECKSUM;
    if (at + 4 <= bytes.size() && Read32At(bytes, at) != 0)
        pe::Write32(&bytes[at], pe::ImageChecksum(bytes.data(), bytes.size(), at));
    return File(name, bytes);
}

}  // namespace pack_test

namespace pack_test {

Bytes WrapAsWrapDoes(const Bytes& stub, const Bytes& payload, std::string* why) {
    pe::Launcher launcher;
    pe::Result read = pe::ReadLauncher(stub.data(), stub.size(), &launcher);
    if (!read.ok()) return *why = read.text, Bytes();
    pack::PayloadListing listing = pack::ListPayload(payload.data(), payload.size());
    std::vector<pack::PackageFile> files;
    for (const pack::ListedEntry& e : listing.entries) {
        uint32_t crc = pack::ChecksumUpdate(pack::ChecksumUpdate(0, e.name.data(), e.name.size()),
                                            payload.data() + e.dataOffset, e.size);
        files.push_back({"", e.name, e.size, crc});
    }
    pe::RemoveFileResource(&launcher, pe::CHECKSUMS_ID);
    pe::PutFileResource(&launcher, pe::CHECKSUMS_ID, pack::ChecksumResource(files));
    return WrapLauncherInMemory(launcher, payload, why);
}

}  // namespace pack_test
