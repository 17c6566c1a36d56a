// Warnings of a launcher that would ship the sample product's name or wait for its windows.
#pragma once

#include <string>
#include <vector>

#include "image/launcher_brand.h"
#include "pack/package_files.h"
#include "pack/work_sink.h"

namespace pack {

// Warns when `view`, the branding of the launcher written to `output`, still carries the
// sample's title or question, or waits for the sample's windows while the package's installer
// names neither class.
void WarnOfSample(const BrandingView& view, const std::string& output,
                  const std::vector<PackageFile>& files, WorkSink& sink);

}  // namespace pack
