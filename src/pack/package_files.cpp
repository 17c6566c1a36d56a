// Finding and checking the package's files, and streaming them into the output in pieces.
#include "pack/package_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "pack/entry_warnings.h"
#include "pack/file_io.h"
#include "pack/payload_builder.h"
#include "pack/work_sink.h"
#include "payload/payload_walk.h"

namespace pack {

namespace fs = std::filesystem;

namespace {

enum { CHUNK_BYTES = 1 << 20 };

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// "" when the file may be an entry, else why not (the rules of create).
std::string CheckFile(const std::string& path, PackageFile* file) {
    std::error_code code;
    fs::file_type type = fs::status(path, code).type();
    if (type != fs::file_type::regular && type != fs::file_type::not_found)
        return std::string("cannot be read: it is ") + DescribeFileType(type);
    File in(std::fopen(path.c_str(), "rb"));
    if (!in) return std::string("cannot be read: ") + std::strerror(errno);
    file->path = path;
    file->name = fs::path(path).filename().string();
    file->size = fs::file_size(path, code);
    if (code) return "cannot be read: " + code.message();
    if (file->size == 0) return "is empty (a payload cannot carry an empty file)";
    if (file->size > UINT32_MAX)
        return "is too large for one entry: " + std::to_string(file->size) + " bytes; at most " +
               std::to_string(UINT32_MAX) + " fit";
    std::string why = CheckEntryName(file->name);
    return why.empty() ? "" : "cannot be an entry: " + why;
}

}  // namespace

pe::Result PackagePaths(const std::vector<std::string>& args, std::vector<std::string>* paths) {
    std::error_code code;
    if (args.size() != 1 || !fs::is_directory(args[0], code)) {
        *paths = args;
        return pe::Done();
    }
    for (fs::directory_iterator it(args[0], code), end; !code && it != end; it.increment(code))
        paths->push_back(it->path().string());
    std::sort(paths->begin(), paths->end());
    if (!code) return pe::Done();
    return pe::Refuse(pe::Refusal::BAD_INPUT, args[0] + ": cannot be read: " + code.message());
}

pe::Result CheckPackage(const std::vector<std::string>& paths, std::vector<PackageFile>* files,
                        const std::string& program) {
    std::vector<std::string> names;
    for (const std::string& path : paths) {
        PackageFile file;
        std::string why = CheckFile(path, &file);
        if (!why.empty()) return pe::Refuse(pe::Refusal::BAD_INPUT, path + ": " + why);
        files->push_back(file);
        names.push_back(file.name);
    }
    std::string why = CheckEntryList(names, program);
    if (why.empty()) return pe::Done();
    return pe::Refuse(pe::Refusal::BAD_INPUT, "the package is refused: " + why);
}

void WarnAboutSystemFiles(const std::vector<PackageFile>& files, WorkSink& sink) {
    for (const PackageFile& f : files) {
        std::string why = SystemFileWarning(f.name);
        if (!why.empty()) sink.Warning(f.path, why);
    }
}

uint64_t PackagePayload::Size() const {
    uint64_t size = payload::SIZE_FIELD_BYTES;
    for (const PackageFile& f : m_files)
        size += payload::SIZE_FIELD_BYTES + f.name.size() + 1 + f.size;
    return size;
}

bool PackagePayload::WriteTo(pe::ByteSink& sink, std::string* why) {
    for (const PackageFile& file : m_files) {
        if (!WriteFile(file, sink, why)) return false;
    }
    static const unsigned char endMarker[payload::SIZE_FIELD_BYTES] = {0, 0, 0, 0};
    if (sink.Write(endMarker, sizeof endMarker)) return true;
    *why = "the output cannot be written";
    return false;
}

bool PackagePayload::WriteFile(const PackageFile& file, pe::ByteSink& sink, std::string* why) {
    std::vector<unsigned char> buffer;
    AppendRecordHeader(&buffer, file.name, uint32_t(file.size));
    File in(std::fopen(file.path.c_str(), "rb"));
    if (!in || !sink.Write(buffer.data(), buffer.size())) {
        *why = in ? "the output cannot be written"
                  : "cannot be written: " + file.path + " cannot be read: " + std::strerror(errno);
        return false;
    }
    buffer.resize(CHUNK_BYTES);
    uint64_t copied = 0;
    for (size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), in.get())) > 0;
         copied += got) {
        if (copied + got > file.size) break;
        if (!sink.Write(buffer.data(), got)) {
            *why = "the output cannot be written";
            return false;
        }
    }
    if (std::ferror(in.get()) || copied != file.size) {
        *why = "cannot be written: " + file.path +
               (std::ferror(in.get()) ? " cannot be read: " + std::string(std::strerror(errno))
                                      : " changed while it was read");
        return false;
    }
    return true;
}

}  // namespace pack
