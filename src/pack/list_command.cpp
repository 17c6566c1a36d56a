// launcher-pack list: a payload's entries, and where and why the launcher would refuse it.
#include "pack/cli.h"
#include "pack/file_io.h"
#include "pack/launcher_file.h"
#include "pack/payload_builder.h"
#include "payload/payload_walk.h"

namespace pack {

namespace {

// Prints every record; "" when the walk reached the end marker, else where and why not.
std::string PrintRecords(const std::vector<unsigned char>& bytes, std::ostream& out,
                         std::vector<std::string>* names) {
    payload::Walker walker(bytes.data(), uint32_t(bytes.size()));
    payload::Record record;
    out << "#\tname\tsize\tsize-offset\n";
    for (;;) {
        payload::WalkResult result = walker.Next(&record);
        if (result == payload::WALK_END) break;
        std::string where = "record " + std::to_string(names->size() + 1) + " at offset " +
                            std::to_string(walker.Offset()) + ": ";
        if (result != payload::WALK_RECORD) return where + payload::DescribeWalkResult(result);
        std::string why = CheckEntryName(record.name);
        if (!why.empty()) return where + why;
        names->push_back(record.name);
        out << names->size() << '\t' << record.name << '\t' << record.dataSize << '\t'
            << record.sizeOffset << '\n';
    }
    out << "end marker at offset " << walker.Offset() << "; " << bytes.size() << " bytes";
    size_t after = bytes.size() - walker.Offset() - payload::SIZE_FIELD_BYTES;
    if (after != 0) out << " (" << after << " after the end marker are never read)";
    out << '\n';
    return "";
}

}  // namespace

std::string CheckPayload(const std::vector<unsigned char>& bytes, std::ostream& listing) {
    std::vector<std::string> names;
    std::string why = PrintRecords(bytes, listing, &names);
    return why.empty() ? CheckEntryList(names) : why;
}

int RunList(const Options& options, std::ostream& out, std::ostream& err) {
    const std::string& file = options.operands[0];
    std::vector<unsigned char> bytes;
    if (!ReadPayloadFile(file, &bytes, nullptr, err)) return EXIT_BAD_INPUT;
    std::string why = CheckPayload(bytes, out);
    return why.empty() ? EXIT_OK : Fail(err, file, "malformed: " + why);
}

}  // namespace pack
