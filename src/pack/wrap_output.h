// Writing a wrapped launcher to disk: all of it or nothing at the output's path.
#pragma once

#include <string>
#include <vector>

#include "image/launcher_image.h"
#include "pe/pe_result.h"

namespace pack {

// Writes the planned launcher beside `path`, then renames it onto `path`; after a failure
// nothing of it is left, and the refusal says "PATH: why".
pe::Result WriteLauncherFile(const std::string& path, const pe::WrapPlan& plan,
                             pe::PayloadSource& payload);

// Where wrap looks for the stub when none is given: beside the tool, in the share folder of
// its installation, then (for the tool of a build tree) the stub its Windows tree builds.
std::vector<std::string> StubCandidates();

// The first of the candidates that is a file; "" when none is.
std::string DefaultStub();

}  // namespace pack
