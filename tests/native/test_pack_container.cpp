// The container through launcher-pack on real files: a tree of three levels with names in four
// scripts and empty files, stored and compressed, listed path by path, extracted byte for byte;
// one changed byte of an entry (first, middle, last) refused by verify and extract, with
// nothing left, in the container and beside the classic layout; parser rows of its records.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "pack/payload_builder.h"
#include "pack_files.h"
#include "pe/pe_checksum.h"
#include "payload/payload_parser.h"

using namespace pack_test;
namespace fs = std::filesystem;

namespace {

// Runs the tool on a tree of 100 files and compares what list and extract give with the names and
// bytes kept in memory. The damage test finds an entry's plain bytes inside a stored launcher,
// flips one bit and renews the image's checksum, so that only the entry's own checksum can object.
// The parser test works without files, on a small body built in memory and fed in pieces of
// several sizes.
const std::string kStub = std::string(PE_STUB_DIR) + "/stub_stripped.exe";

// The image's checksum made again over a change, as a linker would: what catches the change
// is then the entry's own checksum.
void Restamp(std::vector<unsigned char>* image) {
    std::vector<unsigned char>& b = *image;
    // The header's offset is stored little-endian at 0x3C. The top byte is widened first, since
    // shifting it by 24 as an int could reach the sign bit.
    size_t pe = b[0x3C] | b[0x3D] << 8 | b[0x3E] << 16 | size_t(b[0x3F]) << 24;
    // Skips the 4-byte signature and the 20-byte COFF header; the checksum stands 64 bytes into
    // the optional header, in 32-bit and 64-bit images alike.
    size_t field = pe + 4 + 20 + 64;
    uint32_t sum = pe::ImageChecksum(b.data(), b.size(), field);
    for (int i = 0; i < 4; ++i) b[field + i] = (unsigned char)(sum >> 8 * i);
}

class Container : public FilesTest {
  protected:
    // The tree: entry name (with '\') and bytes; made under pkg/.
    std::vector<std::pair<std::string, Bytes>> Tree() {
        const char* folders[] = {"Données/Été", "Übersicht/Größe", "日本語/資料", "Документы/Отчёты"};
        std::vector<std::pair<std::string, Bytes>> tree = {{"setup.exe", Text("MZ setup")}};
        for (int i = 0; i < 99; ++i) {
            std::string folder = folders[i % 4];
            // i % 3 sets the depth: the root, the upper folder, or both. Entry 40 takes folders[0]
            // and depth 1, so it lands in Données; the empty entries 10 and 50 land in 日本語 and
            // 日本語/資料.
            std::string place = i % 3 == 0 ? "" : i % 3 == 1 ? folder.substr(0, folder.find('/')) : folder;
            std::string name = (place.empty() ? "" : place + "/") + "fichier é " + std::to_string(i);
            Bytes data = i == 10 || i == 50 ? Bytes() : Text("entry " + std::to_string(i) + " " + std::string(i * 37, char('a' + i % 26)));
            File("pkg/" + name, data);
            // Only after the file is written, as the disk path needs '/' while the entry's name
            // has '\'. Neither byte occurs inside a multi-byte UTF-8 character, so a bytewise
            // replace is enough.
            std::replace(name.begin(), name.end(), '/', '\\');
            tree.push_back({name, data});
        }
        File("pkg/setup.exe", tree[0].second);
        return tree;
    }
};

}  // namespace

TEST_F(Container, ATreeIsListedAndExtractedWhole) {
    auto tree = Tree();
    for (bool compress : {false, true}) {
        std::vector<std::string> args = {"wrap", "-o", PathOf("out.exe"), "--stub", kStub};
        if (compress) args.push_back("--compress");
        args.push_back(PathOf("pkg"));
        PackRun run = Pack(args);
        ASSERT_EQ(0, run.status) << run.err;
        EXPECT_NE(std::string::npos, run.out.find("in the container")) << run.out;
        run = Pack({"list", "--format=json", PathOf("out.exe")});
        ASSERT_EQ(0, run.status) << run.err;
        for (const auto& entry : tree) {
            std::string json = entry.first;
            // Doubles each backslash as JSON does, a\b to a\\b. The step of 2 passes both; a step
            // of 1 would find the second one again and never end.
            for (size_t at = 0; (at = json.find('\\', at)) != std::string::npos; at += 2)
                json.insert(at, "\\");
            EXPECT_NE(std::string::npos, run.out.find("\"name\": \"" + json + "\"")) << json;
        }
        ASSERT_EQ(0, Pack({"verify", PathOf("out.exe")}).status);
        // Clears the previous round's files, which would otherwise count in the total below.
        fs::remove_all(PathOf("x"));
        ASSERT_EQ(0, Pack({"extract", "-q", "-o", PathOf("x"), PathOf("out.exe")}).status);
        size_t found = 0;
        for (const auto& f : fs::recursive_directory_iterator(PathOf("x")))
            found += f.is_regular_file();
        // The count catches files that should not be there; the loop after it catches missing or
        // differing ones.
        EXPECT_EQ(tree.size(), found);
        for (const auto& entry : tree) {
            std::string path = entry.first;
            std::replace(path.begin(), path.end(), '\\', '/');
            EXPECT_EQ(entry.second, ReadAll(PathOf("x/" + path))) << path;
        }
    }
}

// One byte of an entry's data changed: verify refuses it with the entry, extract writes nothing.
TEST_F(Container, AChangedByteOfAnEntryIsRefused) {
    Tree();
    File("flat/setup.exe", Text("MZ setup"));
    File("flat/data.cab", Text("cabinet " + std::string(500, 'c')));
    for (const char* package : {"pkg", "flat"}) {
        ASSERT_EQ(0, Pack({"wrap", "-q", "-o", PathOf("out.exe"), "--stub", kStub, PathOf(package)})
                         .status);
        Bytes good = ReadAll(PathOf("out.exe"));
        // Must repeat what was written: entry 40 has 40 * 37 = 1480 letters, and 40 % 26 = 14
        // makes them 'o'. The search below needs a launcher wrapped without --compress, where
        // these bytes stand unchanged.
        Bytes data = std::string(package) == "flat" ? Text("cabinet " + std::string(500, 'c'))
                                                    : Text("entry 40 " + std::string(40 * 37, 'o'));
        auto at = std::search(good.begin(), good.end(), data.begin(), data.end());
        ASSERT_NE(good.end(), at) << package;
        for (size_t offset : {size_t(0), data.size() / 2, data.size() - 1}) {
            Bytes bad = good;
            bad[size_t(at - good.begin()) + offset] ^= 1;
            // Without this the image's checksum would refuse the file first, and the entry's would
            // go untested.
            Restamp(&bad);
            std::string file = File("bad.exe", bad);
            PackRun run = Pack({"verify", file});
            EXPECT_EQ(1, run.status) << package << " " << offset;
            EXPECT_NE(std::string::npos, run.err.find("its bytes differ from its checksum"))
                << run.err;
            fs::remove_all(PathOf("x"));
            EXPECT_EQ(1, Pack({"extract", "-q", "-o", PathOf("x"), file}).status) << package;
            EXPECT_FALSE(fs::exists(PathOf("x"))) << package << " " << offset;
        }
    }
}

// The parser of the container's records: each length bounded by the body's end.
TEST(ContainerRecords, EachFaultIsFoundWhereItStands) {
    Bytes good = pack::BuildContainerBody({{"a\\b.txt", Text("bee")}, {"setup.exe", Text("MZ")}});
    // Offsets count from the first record: data size at 4 to 11, name length at 12 and 13, the
    // name from 14. So 1 at offset 8 means 1 << 32 bytes, and 4 at 13 means a name of 1024.
    auto at = [&](size_t offset, unsigned char value) {
        return [offset, value](Bytes* b) { (*b)[offset] = value; };
    };
    const struct {
        const char* what;
        std::function<void(Bytes*)> change;
        payload::WalkResult expected;
    } cases[] = {
        {"whole", [](Bytes*) {}, payload::WALK_END},
        {"cut in a fixed part", [](Bytes* b) { b->resize(10); }, payload::WALK_SIZE_PAST_END},
        {"a name past the end", at(12, 200), payload::WALK_NAME_PAST_END},
        {"a name of 1024 bytes", [](Bytes* b) { (*b)[12] = 0, (*b)[13] = 4; },
         payload::WALK_NAME_TOO_LONG},
        {"a NUL in a name", at(15, 0), payload::WALK_NAME_BAD},
        {"an entry of 4 GiB", at(8, 1), payload::WALK_ENTRY_TOO_LARGE},
        {"data past the end", at(4, 200), payload::WALK_DATA_PAST_END},
        {"bytes after the end record", [](Bytes* b) { b->push_back(0); },
         payload::WALK_END_NOT_LAST},
        {"a field of the end record set", [](Bytes* b) { b->back() = 0, (*b)[b->size() - 14] = 1; },
         payload::WALK_END_NOT_LAST},
    };
    for (const auto& c : cases) {
        Bytes body = good;
        c.change(&body);
        // The result must not depend on how the bytes arrive; single bytes split every field.
        for (size_t piece : {size_t(1), size_t(7), body.size()}) {
            payload::Parser parser(body.size(), true);
            payload::ParseEvent event;
            payload::ParseKind kind = payload::PARSE_NEED_MORE;
            // Goes on while the parser asks for bytes or reports progress; the end or a fault
            // stops it. Bytes are fed only on request, so events still pending are taken first.
            for (size_t from = 0; kind == payload::PARSE_NEED_MORE || kind == payload::PARSE_DATA ||
                                  kind == payload::PARSE_ENTRY_BEGIN || kind == payload::PARSE_ENTRY_END;) {
                if (kind == payload::PARSE_NEED_MORE) {
                    if (from >= body.size()) break;
                    size_t n = std::min(piece, body.size() - from);
                    parser.Feed(body.data() + from, n);
                    from += n;
                }
                kind = parser.Next(&event);
            }
            payload::WalkResult got = kind == payload::PARSE_END ? payload::WALK_END : event.fault;
            EXPECT_EQ(c.expected, got) << c.what << ", pieces of " << piece;
        }
    }
}
