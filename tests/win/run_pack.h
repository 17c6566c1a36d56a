// launcher-pack run in this process, as its command line would run it.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"

// Runs launcher-pack with `args` (the program's name first); its messages in `errors`, its
// output in `output` when one is given.
inline int RunPack(const std::vector<std::string>& args, std::string* errors,
                   std::string* output = nullptr) {
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    std::ostringstream printed, messages;
    int status = pack::RunCli(int(argv.size()), argv.data(), printed, messages);
    *errors = messages.str();
    if (output) *output = printed.str();
    return status;
}
