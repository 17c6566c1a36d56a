// Laying out a resource section anew: tables, data entries, names, then each resource's data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pe/pe_resources.h"

namespace pe {

struct ResourceLayout {
    // The section's bytes up to the streamed resource's data: everything but that data.
    std::vector<unsigned char> head;
    uint64_t streamedSize = 0;
    uint64_t size = 0;  // the section's bytes in use, the streamed data included
};

// Lays out `tree` for a section at `sectionRva`, with the data of every leaf copied from
// `image` except `streamed`'s, which is placed last, `streamedSize` bytes long, and left out of
// `head` so that it can be streamed after it. Refused, with nothing laid out, when a table holds
// more entries of a kind than it can count or the section without the streamed data would
// already reach past MAX_IMAGE_BYTES.
Result LayOutResources(const Image& image, const ResourceTree& tree, const ResourceName& streamed,
                       uint64_t streamedSize, uint32_t sectionRva, ResourceLayout* layout);

}  // namespace pe
