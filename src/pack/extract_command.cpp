// launcher-pack extract: a payload's entries written into a folder, all of them or none.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

#include "pack/compressed_listing.h"
#include "pack/launcher_file.h"
#include "pack/output_file.h"
#include "pack/payload_listing.h"
#include "pack/temporary_files.h"
#include "pack/windows_names.h"
#include "pack/work.h"

namespace pack {

namespace fs = std::filesystem;

namespace {

const uint64_t PIECE_BYTES = 1 << 20;

struct Extraction {
    const PayloadFile& payload;
    const PayloadListing& listing;
    std::string input;  // the file extracted, never replaced
    fs::path folder;
    bool force;
    ProgressRun& progress;
    std::vector<fs::path> madeFolders = {};  // inside `folder`, for removal after a failure

    // The container's folders ('\\' between them) as this system's.
    std::string PathOf(const ListedEntry& entry) const {
        std::string name = entry.name;
        std::replace(name.begin(), name.end(), '\\', char(fs::path::preferred_separator));
        return (folder / name).string();
    }
    // Makes the folders above `path` that are missing, each kept for removal after a failure.
    pe::Result MakeParents(const std::string& path) {
        std::vector<fs::path> missing;
        std::error_code code;
        for (fs::path at = fs::path(path).parent_path(); at != folder && !fs::exists(at, code);
             at = at.parent_path())
            missing.push_back(at);
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            if (!fs::create_directory(*it, code))
                return RefuseAbout(it->string(), "cannot be created: " + code.message());
            madeFolders.push_back(*it);
        }
        return pe::Done();
    }
};

#ifdef _WIN32
// Windows would change a name or open a device for it, or take two names for one file.
pe::Result CheckNames(const PayloadListing& listing) {
    std::vector<std::string> names;
    for (const ListedEntry& entry : listing.entries) {
        pe::Result name = CheckWindowsName(entry.name);
        if (!name.ok()) return pe::Within("'" + entry.name + "': ", name);
        names.push_back(entry.name);
    }
    return CheckCaseDistinct(names);
}
#else
// A name given twice would have its second file replace the first.
pe::Result CheckNames(const PayloadListing& listing) {
    std::set<std::string> seen;
    for (const ListedEntry& entry : listing.entries) {
        if (!seen.insert(entry.name).second)
            return pe::BadInput("two entries are named '" + entry.name +
                                "'; the second would replace the first");
    }
    return pe::Done();
}
#endif

// Whether anything, a dangling link too, stands at `path`.
bool Exists(const std::string& path) {
    std::error_code code;
    fs::file_type type = fs::symlink_status(path, code).type();
    return type != fs::file_type::not_found && type != fs::file_type::none;
}

// Every entry's place is free, or (with --force) holds a regular file that is not the input.
pe::Result CheckPlaces(Extraction* x) {
    for (const ListedEntry& entry : x->listing.entries) {
        std::string path = x->PathOf(entry);
        if (Exists(path) && !x->force)
            return RefuseAbout(path, "already exists (give --force to replace it)");
        pe::Result placeable = CheckOutputPath(path, {x->input});
        if (!placeable.ok()) return RefuseAbout(path, placeable.text);
    }
    return pe::Done();
}

// Writes an entry's data in pieces, so that the progress moves within a large entry; each
// piece's pages of the input are let go once written, so memory stays small.
pe::Result WriteData(OutputFile& file, const PayloadFile& payload, const ListedEntry& entry,
                     ProgressRun& progress) {
    ProgressSink counted(file, progress);
    const unsigned char* data = payload.data() + entry.dataOffset;
    for (uint64_t done = 0; done < entry.size; done += PIECE_BYTES) {
        size_t piece = size_t(std::min<uint64_t>(PIECE_BYTES, entry.size - done));
        pe::Result written = counted.Write(data + done, piece);
        if (!written.ok()) return written;
        payload.Release(data + done, piece);
    }
    return pe::Done();
}

// Writes each entry of a compressed payload as the decoder hands it out, as WriteAll does.
class DecodedEntries : public EntryVisitor {
  public:
    DecodedEntries(Extraction* x, std::vector<std::unique_ptr<OutputFile>>* files)
        : m_x(*x), m_files(*files) {}
    pe::Result Begin(const ListedEntry& entry) override {
        m_files.push_back(std::make_unique<OutputFile>());
        m_path = m_x.PathOf(entry);
        m_sink = std::make_unique<ProgressSink>(*m_files.back(), m_x.progress);
        pe::Result made = m_x.MakeParents(m_path);
        if (!made.ok()) return made;
        return About(m_path, m_files.back()->Create(m_path));
    }
    pe::Result Data(const unsigned char* bytes, size_t size) override {
        return About(m_path, m_sink->Write(bytes, size));
    }
    pe::Result End() override { return About(m_path, m_files.back()->Close()); }

  private:
    Extraction& m_x;
    std::vector<std::unique_ptr<OutputFile>>& m_files;
    std::unique_ptr<ProgressSink> m_sink;
    std::string m_path;
};

// Decodes the payload once more, now checked whole, writing its entries on the way.
pe::Result WriteAllDecoded(Extraction* x, std::vector<std::unique_ptr<OutputFile>>* files) {
    DecodedEntries entries(x, files);
    CompressedListing c = ListCompressed(x->payload.data(), x->payload.size(), OUR_DECODER,
                                         &entries, nullptr, x->payload.program());
    if (!c.stoppedBy.ok()) return c.stoppedBy;
    if (!c.listing.fault.ok()) return RefuseAbout(x->input, "refused: " + c.listing.fault.text);
    if (c.listing.entries.size() == x->listing.entries.size()) return pe::Done();
    return RefuseAbout(x->input, "changed while it was read");
}

// Writes each entry under a unique name in the folder; none is at its own name yet.
pe::Result WriteAll(Extraction* x, std::vector<std::unique_ptr<OutputFile>>* files) {
    if (x->payload.isCompressed()) return WriteAllDecoded(x, files);
    for (const ListedEntry& entry : x->listing.entries) {
        files->push_back(std::make_unique<OutputFile>());
        OutputFile& file = *files->back();
        std::string path = x->PathOf(entry);
        pe::Result made = file.Create(path);
        if (made.ok()) made = WriteData(file, x->payload, entry, x->progress);
        if (made.ok()) made = file.Close();
        if (!made.ok()) return RefuseAbout(path, made.text);
    }
    return pe::Done();
}

// Renames every file onto its name; after a failure, or a signal before the last is placed,
// removes those it had placed anew.
pe::Result PlaceAll(Extraction* x, std::vector<std::unique_ptr<OutputFile>>* files) {
    std::vector<std::string> placed;
    std::vector<int> registrations;
    pe::Result done;
    for (size_t i = 0; i < files->size() && done.ok(); ++i) {
        std::string path = x->PathOf(x->listing.entries[i]);
        bool existed = Exists(path);
        SignalsHeld held;
        pe::Result committed = (*files)[i]->Commit(x->force);
        if (committed.ok() && !existed) {
            placed.push_back(path);
            registrations.push_back(RegisterTemporary(path));
        }
        if (!committed.ok()) done = RefuseAbout(path, committed.text);
    }
    SignalsHeld held;
    std::error_code code;
    for (size_t i = 0; i < placed.size(); ++i) {
        if (!done.ok()) fs::remove(placed[i], code);
        ForgetTemporary(registrations[i]);
    }
    return done;
}

// Makes the folder when it is missing (its parent must exist); `made` is -1 when it was there,
// else its registration for removal on a signal.
pe::Result MakeFolder(const fs::path& folder, int* made) {
    std::error_code code;
    fs::file_type type = fs::status(folder, code).type();
    *made = -1;
    if (type == fs::file_type::directory) return pe::Done();
    if (type != fs::file_type::not_found)
        return pe::BadInput("cannot be the output: it is not a folder");
    if (fs::create_directory(folder, code)) *made = RegisterTemporary(folder.string(), true);
    if (!code) return pe::Done();
    return pe::BadInput("cannot be created: " + code.message());
}

// Writes and places every entry; after a failure removes the folder when it was `made`.
pe::Result ExtractInto(Extraction* x, int made) {
    std::vector<std::unique_ptr<OutputFile>> files;
    pe::Result written = CheckPlaces(x);
    if (written.ok()) written = WriteAll(x, &files);
    if (written.ok()) written = PlaceAll(x, &files);
    files.clear();
    SignalsHeld held;
    std::error_code code;
    for (auto it = x->madeFolders.rbegin(); !written.ok() && it != x->madeFolders.rend(); ++it)
        fs::remove(*it, code);
    if (!written.ok() && made >= 0) fs::remove(x->folder, code);
    ForgetTemporary(made);
    return written;
}

// The listing of a compressed payload, decoded whole before anything is written.
PayloadListing CheckedFirst(const std::string& file, const PayloadFile& payload, WorkSink& sink) {
    ProgressRun progress(sink, file, "checking", DecodedSize(payload.data(), payload.size()));
    return ListCompressed(payload.data(), payload.size(), OUR_DECODER, nullptr, &progress,
                          payload.program())
        .listing;
}

uint64_t TotalBytes(const PayloadListing& listing) {
    uint64_t total = 0;
    for (const ListedEntry& entry : listing.entries) total += entry.size;
    return total;
}

}  // namespace

pe::Result ExtractFile(const ExtractRequest& request, WorkSink& sink, Extracted* extracted) {
    if (request.folder.empty()) return pe::Refuse(pe::Refusal::MISUSE, "no folder given (-o DIR)");
    const std::string& file = request.file;
    PayloadFile payload;
    pe::Result read = ReadPayloadFile(file, &payload);
    if (!read.ok()) return read;
    PayloadListing listing = payload.isCompressed()
                                 ? CheckedFirst(file, payload, sink)
                                 : ListPayload(payload.data(), payload.size(), payload.program());
    // A damaged entry is never written: the classic layout's checksums, where it has them.
    pe::Result refused = listing.reachedEnd && !payload.isCompressed()
                             ? CheckClassicChecksums(payload, listing)
                             : pe::Done();
    // A compressed payload is written only when its stream decoded whole with its CRC.
    bool whole = listing.reachedEnd &&
                 (!payload.isCompressed() || listing.fault.ok() ||
                  listing.fault.text == CheckListedEntries(listing, payload.program()).text);
    if (refused.ok()) refused = whole ? CheckNames(listing) : listing.fault;
    if (!refused.ok()) return RefuseAbout(file, "refused: " + refused.text);
    if (!listing.fault.ok())
        sink.Warning(file, "the launcher would refuse it: " + listing.fault.text);
    ProgressRun progress(sink, file, "extracting", TotalBytes(listing));
    Extraction x{payload, listing, file, request.folder, request.force, progress};
    int made;
    {
        SignalsHeld held;  // a folder made is registered before a signal can stop the run
        pe::Result folder = MakeFolder(x.folder, &made);
        if (!folder.ok()) return RefuseAbout(x.folder.string(), folder.text);
    }
    pe::Result written = ExtractInto(&x, made);
    progress.Finish();
    if (!written.ok()) return written;
    extracted->entries = listing.entries.size();
    extracted->bytes = TotalBytes(listing);
    extracted->folder = x.folder.string();
    return pe::Done();
}

}  // namespace pack
