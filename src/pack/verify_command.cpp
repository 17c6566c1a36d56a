// launcher-pack verify: whether the launcher would accept a payload, its own or a launcher's.
#include "pack/cli.h"
#include "pack/launcher_file.h"

namespace pack {

int RunVerify(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1) {
        err << "Usage: launcher-pack verify FILE\n";
        return EXIT_BAD_USAGE;
    }
    std::vector<unsigned char> bytes;
    bool launcher;
    if (!ReadPayloadFile(args[0], "verify", &bytes, &launcher, err)) return EXIT_BAD_INPUT;
    std::ostream discard(nullptr);
    std::string why = CheckPayload(bytes, discard);
    if (!why.empty()) {
        err << "launcher-pack verify: " << args[0] << ": refused: " << why << '\n';
        return EXIT_BAD_INPUT;
    }
    out << args[0] << ": ok (" << (launcher ? "a launcher" : "a payload")
        << " that the launcher accepts)\n";
    return EXIT_OK;
}

}  // namespace pack
