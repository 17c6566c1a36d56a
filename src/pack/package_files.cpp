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
#include "lzma/lzma_header.h"
#include "payload/payload_walk.h"

namespace pack {

namespace fs = std::filesystem;

namespace {

// One MiB at a time, so copying an entry of nearly 4 GiB takes no more memory than copying a small
// one.
enum { CHUNK_BYTES = 1 << 20 };

// unique_ptr calls its deleter only for a non-null pointer, so a File made from a failed fopen
// never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The path's parts with '\\' between them, as the container names an entry.
std::string ContainerName(const fs::path& path) {
    std::string name;
    for (const fs::path& part : path) name += (name.empty() ? "" : "\\") + part.string();
    return name;
}

// Refused, with why, unless the file can be read as an entry of either layout.
pe::Result CheckFile(const std::string& path, const std::string& root, PackageFile* file) {
    std::error_code code;
    fs::file_type type = fs::status(path, code).type();
    if (type != fs::file_type::regular && type != fs::file_type::not_found)
        return pe::BadInput(std::string("cannot be read: it is ") + DescribeFileType(type));
    File in(std::fopen(path.c_str(), "rb"));
    if (!in) return pe::BadInput(std::string("cannot be read: ") + std::strerror(errno));
    file->path = path;
    file->name = ContainerName(root.empty() ? fs::path(path).filename()
                                            : fs::path(path).lexically_relative(root));
    file->size = fs::file_size(path, code);
    if (code) return pe::BadInput("cannot be read: " + code.message());
    if (file->size > UINT32_MAX)
        return pe::BadInput("is too large for one entry: " + std::to_string(file->size) +
                            " bytes; at most " + std::to_string(UINT32_MAX) + " fit");
    return pe::Done();
}

// Refused, with why, when the classic layout cannot carry the file: it holds no folders and no
// empty file.
pe::Result CheckClassic(const PackageFile& file) {
    if (file.size == 0) return pe::BadInput("is empty (a payload cannot carry an empty file)");
    return pe::Within("cannot be an entry: ", CheckEntryName(file.name));
}

// The list's rules, once each file is read: the classic layout's or the container's.
pe::Result CheckList(const std::vector<PackageFile>& files, bool container,
                     const std::string& program) {
    std::vector<std::string> names;
    for (const PackageFile& file : files) {
        pe::Result name = container ? CheckContainerName(file.name) : pe::Done();
        if (!name.ok()) return pe::Within(file.path + ": cannot be an entry: ", name);
        names.push_back(file.name);
    }
    pe::Result list =
        container ? CheckContainerList(names, program) : CheckEntryList(names, program);
    return pe::Within("the package is refused: ", list);
}

}  // namespace

pe::Result PackagePaths(const std::vector<std::string>& args, std::vector<std::string>* paths) {
    std::error_code code;
    if (args.size() != 1 || !fs::is_directory(args[0], code)) {
        *paths = args;
        return pe::Done();
    }
    fs::recursive_directory_iterator it(args[0], code), end;
    for (; !code && it != end; it.increment(code)) {
        // Folders are carried by the names of the files in them.
        if (!it->is_directory(code)) paths->push_back(it->path().string());
    }
    std::sort(paths->begin(), paths->end());
    if (!code) return pe::Done();
    return pe::Refuse(pe::Refusal::BAD_INPUT, args[0] + ": cannot be read: " + code.message());
}

pe::Result CheckPackage(const std::vector<std::string>& paths, std::vector<PackageFile>* files,
                        const std::string& root, bool* container, const std::string& program) {
    bool classic = paths.size() <= payload::MAX_ENTRIES;
    pe::Result classicFit;
    // A name in UTF-8 that is not ASCII arrives as given only from the container.
    bool ascii = true, bytes = false;
    for (const std::string& path : paths) {
        PackageFile file;
        pe::Result readable = CheckFile(path, root, &file);
        if (!readable.ok()) return pe::Within(path + ": ", readable);
        if (classicFit.ok()) classicFit = pe::Within(path + ": ", CheckClassic(file));
        ascii = ascii && NonAsciiNameWarning(file.name).empty();
        // The container's names are UTF-8: other bytes only the classic layout can carry,
        // read in the ANSI code page as its names are.
        bytes = bytes || !IsUtf8Name(file.name);
        files->push_back(file);
    }
    classic = (classic && classicFit.ok() && ascii) || bytes;
    // Without the container (create), or where it cannot serve, the classic refusal stands.
    if ((!container || bytes) && !classicFit.ok()) return classicFit;
    if (container) *container = !classic;
    return CheckList(*files, container && !classic, program);
}

pe::Result ChecksumFiles(std::vector<PackageFile>* files) {
    std::vector<unsigned char> buffer(CHUNK_BYTES);
    for (PackageFile& file : *files) {
        File in(std::fopen(file.path.c_str(), "rb"));
        uint32_t crc = ChecksumUpdate(0, file.name.data(), file.name.size());
        uint64_t read = 0;
        for (size_t got; in && (got = std::fread(buffer.data(), 1, buffer.size(), in.get())) > 0;
             read += got)
            crc = ChecksumUpdate(crc, buffer.data(), got);
        if (!in || std::ferror(in.get()) || read != file.size)
            return pe::BadInput(file.path +
                                (in && !std::ferror(in.get())
                                     ? " changed while it was read"
                                     : " cannot be read: " + std::string(std::strerror(errno))));
        file.crc = crc;
    }
    return pe::Done();
}

void WarnAboutSystemFiles(const std::vector<PackageFile>& files, WorkSink& sink) {
    for (const PackageFile& f : files) {
        std::string why = SystemFileWarning(f.name);
        if (!why.empty()) sink.Warning(f.path, why);
    }
}

uint64_t PackagePayload::Size() const {
    if (m_layout == CLASSIC_RECORDS) {
        uint64_t size = payload::SIZE_FIELD_BYTES;
        for (const PackageFile& f : m_files)
            size += payload::SIZE_FIELD_BYTES + f.name.size() + 1 + f.size;
        return size;
    }
    uint64_t size =
        (m_layout == STORED_CONTAINER ? lzma::HEADER_BYTES : 0) + payload::CONTAINER_FIXED_BYTES;
    for (const PackageFile& f : m_files)
        size += payload::CONTAINER_FIXED_BYTES + f.name.size() + f.size;
    return size;
}

pe::Result PackagePayload::WriteTo(pe::ByteSink& sink) {
    std::vector<unsigned char> bytes;
    if (m_layout == STORED_CONTAINER) {
        lzma::Header header = {};
        header.decodedBytes = Size() - lzma::HEADER_BYTES;
        header.container = header.stored = true;
        bytes.resize(lzma::HEADER_BYTES);
        lzma::WriteHeader(header, bytes.data());
    }
    pe::Result written = bytes.empty() ? pe::Done() : sink.Write(bytes.data(), bytes.size());
    for (size_t i = 0; i < m_files.size() && written.ok(); ++i)
        written = WriteFile(m_files[i], sink);
    if (!written.ok()) return written;
    bytes.clear();
    if (m_layout == CLASSIC_RECORDS)
        bytes.assign(payload::SIZE_FIELD_BYTES, 0);
    else
        AppendContainerEnd(&bytes);
    return sink.Write(bytes.data(), bytes.size());
}

pe::Result PackagePayload::WriteFile(const PackageFile& file, pe::ByteSink& sink) {
    std::vector<unsigned char> buffer;
    if (m_layout == CLASSIC_RECORDS)
        AppendRecordHeader(&buffer, file.name, uint32_t(file.size));
    else
        AppendContainerRecordHeader(&buffer, file.name, file.size, file.crc);
    File in(std::fopen(file.path.c_str(), "rb"));
    if (!in)
        return pe::BadInput("cannot be written: " + file.path +
                            " cannot be read: " + std::strerror(errno));
    pe::Result written = sink.Write(buffer.data(), buffer.size());
    if (!written.ok()) return written;
    buffer.resize(CHUNK_BYTES);
    uint64_t copied = 0;
    uint32_t crc = ChecksumUpdate(0, file.name.data(), file.name.size());
    for (size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), in.get())) > 0;
         copied += got) {
        if (copied + got > file.size) break;
        if (m_layout != CLASSIC_RECORDS) crc = ChecksumUpdate(crc, buffer.data(), got);
        if (!(written = sink.Write(buffer.data(), got)).ok()) return written;
    }
    bool changed = copied != file.size || (m_layout != CLASSIC_RECORDS && crc != file.crc);
    if (std::ferror(in.get()) || changed)
        return pe::BadInput("cannot be written: " + file.path +
                            (std::ferror(in.get())
                                 ? " cannot be read: " + std::string(std::strerror(errno))
                                 : " changed while it was read"));
    return pe::Done();
}

std::vector<unsigned char> ChecksumResource(const std::vector<PackageFile>& files) {
    std::vector<unsigned char> bytes = {'L', 'P', 'K', 'S', 1, 0, 0, 0};
    std::vector<uint32_t> values = {uint32_t(files.size())};
    for (const PackageFile& f : files) values.push_back(f.crc);
    for (uint32_t v : values)
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(v >> shift & 0xFF);
    return bytes;
}

}  // namespace pack
