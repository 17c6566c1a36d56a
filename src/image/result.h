// The outcome of a piece of the tool's work: done, or refused with its kind and the reason.
#pragma once

#include <string>
#include <utility>

namespace pe {

// Why the work was not done; the exit status follows from it (misuse 2, every refusal 1).
enum class Refusal { NONE, MISUSE, BAD_INPUT, REFUSED, TOO_LARGE };

struct Result {
    Refusal kind = Refusal::NONE;
    std::string text;  // the reason, when refused

    bool ok() const { return kind == Refusal::NONE; }
};

inline Result Done() { return {}; }
inline Result Refuse(Refusal kind, std::string text) { return {kind, std::move(text)}; }

}  // namespace pe
