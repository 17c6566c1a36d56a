// The outcome of each step of the builder's work, in every layer from here up: done, or refused
// with its kind and the reason.
#pragma once

#include <string>
#include <utility>

namespace pe {

// Why the work was not done; the exit status follows from it (misuse 2, every refusal 1).
enum class Refusal { NONE, MISUSE, BAD_INPUT, REFUSED, TOO_LARGE };

// The one error type of the builder's layers (pe, image, compress, signature, pack, cli): a step
// that can fail returns it, in place of a bool with a std::string* or a string that is "" when
// done. Not to be dropped: a caller that wants no answer says so with (void).
struct [[nodiscard]] Result {
    Refusal kind = Refusal::NONE;
    std::string text;  // the reason, when refused

    bool ok() const { return kind == Refusal::NONE; }
};

inline Result Done() { return {}; }
inline Result Refuse(Refusal kind, std::string text) { return {kind, std::move(text)}; }
// What a reader of a file refuses: bytes that are not what they must be.
inline Result BadInput(std::string text) { return Refuse(Refusal::BAD_INPUT, std::move(text)); }
// What cannot be made of inputs that are well-formed: a value that does not fit, a stub that
// cannot be rebuilt.
inline Result Refused(std::string text) { return Refuse(Refusal::REFUSED, std::move(text)); }

// `result` with `context` put before its text, its kind kept; a result that is done stays done.
inline Result Within(const std::string& context, Result result) {
    if (!result.ok()) result.text = context + result.text;
    return result;
}

}  // namespace pe
