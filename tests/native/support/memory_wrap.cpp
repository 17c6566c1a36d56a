// A byte-vector sink and source for the rebuild, so tests and fuzzers need no files.
#include "memory_wrap.h"

#include <cstring>

#include "image/launcher_image.h"

namespace pack_test {

namespace {

class MemorySink : public pe::ByteSink {
  public:
    pe::Result Write(const unsigned char* bytes, size_t size) override {
        out.insert(out.end(), bytes, bytes + size);
        return pe::Done();
    }
    pe::Result Patch(uint64_t offset, const unsigned char* bytes, size_t size) override {
        if (offset + size > out.size()) return pe::Refused("a patch past the bytes written");
        std::memcpy(out.data() + offset, bytes, size);
        return pe::Done();
    }
    std::vector<unsigned char> out;
};

class BytesSource : public pe::PayloadSource {
  public:
    explicit BytesSource(const std::vector<unsigned char>& bytes) : m_bytes(bytes) {}
    uint64_t Size() const override { return m_bytes.size(); }
    pe::Result WriteTo(pe::ByteSink& sink) override {
        return m_bytes.empty() ? pe::Done() : sink.Write(m_bytes.data(), m_bytes.size());
    }

  private:
    // Held by reference, so the vector must outlive the source.
    const std::vector<unsigned char>& m_bytes;
};

}  // namespace

std::vector<unsigned char> WrapLauncherInMemory(const pe::Launcher& launcher,
                                                const std::vector<unsigned char>& payload,
                                                std::string* why, uint16_t payloadId) {
    pe::WrapPlan plan;
    BytesSource source(payload);
    MemorySink sink;
    pe::Result planned = pe::PlanWrap(launcher, payload.size(), &plan, payloadId);
    if (!planned.ok()) {
        *why = planned.text;
        return {};
    }
    pe::Result written = pe::WriteWrapped(plan, source, sink);
    if (!written.ok()) {
        *why = written.text;
        return {};
    }
    return sink.out;
}

std::vector<unsigned char> WrapInMemory(const std::vector<unsigned char>& stub,
                                        const std::vector<unsigned char>& payload,
                                        std::string* why) {
    pe::Launcher launcher;
    pe::Result read = pe::ReadLauncher(stub.data(), stub.size(), &launcher);
    if (!read.ok()) {
        *why = read.text;
        return {};
    }
    return WrapLauncherInMemory(launcher, payload, why);
}

}  // namespace pack_test
