// The chain of liblzma filters of a compressed payload: the x86 filter if set, then raw LZMA1.
#pragma once

#include <lzma.h>

namespace compress {

// Fills `filters` (room for three) with the chain over `options`.
inline void FilterChain(bool x86, lzma_options_lzma* options, lzma_filter filters[3]) {
    int n = 0;
    if (x86) filters[n++] = {LZMA_FILTER_X86, nullptr};
    filters[n++] = {LZMA_FILTER_LZMA1, options};
    filters[n] = {LZMA_VLI_UNKNOWN, nullptr};
}

}  // namespace compress
