// A launcher rebuilt around a new payload: the stub's checks, the plan, and the streamed write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pe/pe_image.h"
#include "pe/pe_resources.h"
#include "pe/pe_result.h"

namespace pe {

// The payload's resource: "FILE" 1 holds the records stored, "FILE" 2 the compressed container.
enum : uint16_t { PAYLOAD_STORED_ID = 1, PAYLOAD_COMPRESSED_ID = 2 };
// "FILE" 3: the checksums of the classic layout's entries, one each, beside "FILE" 1.
enum : uint16_t { CHECKSUMS_ID = 3 };

// A launcher read from its bytes: the headers, the resources and its payload resource.
struct Launcher {
    Launcher() = default;
    Launcher(const Launcher&) = delete;  // `payload` points into `resources`
    Launcher& operator=(const Launcher&) = delete;

    Image image;
    ResourceTree resources;
    const ResourceLeaf* payload = nullptr;  // "FILE" 1 or 2, inside `resources`
    uint16_t payloadId = PAYLOAD_STORED_ID;
};

// Checks that the bytes are a launcher (PE32, resources, one "FILE" 1 or 2); refused as bad
// input when they are not.
Result ReadLauncher(const unsigned char* bytes, size_t size, Launcher* launcher);

// Where the bytes of the output go. Patch rewrites bytes already written. Each is refused, with
// why, when the bytes cannot be taken.
class ByteSink {
  public:
    virtual ~ByteSink() = default;
    virtual Result Write(const unsigned char* bytes, size_t size) = 0;
    virtual Result Patch(uint64_t offset, const unsigned char* bytes, size_t size) = 0;
};

// The payload, written exactly Size() bytes long into a sink; refused with why, the sink's
// refusal passed on.
class PayloadSource {
  public:
    virtual ~PayloadSource() = default;
    virtual uint64_t Size() const = 0;
    virtual Result WriteTo(ByteSink& sink) = 0;
};

// Everything of the output but the payload: the stub's bytes before the resources with
// patched headers and zeros up to a page boundary, the new resource section around the
// payload, and what followed it.
struct WrapPlan {
    std::vector<unsigned char> head;
    std::vector<unsigned char> resources;  // up to the payload's first byte
    uint64_t payloadSize = 0;
    uint32_t resourcePadding = 0;  // zeros after the payload, to the section's file size
    std::vector<unsigned char> tail;
    uint32_t checksumOffset = 0;
    bool signatureDropped = false;
};

// The stub's payload leaf again, after its tree was edited.
void FindPayloadAgain(Launcher* launcher);

// Puts "FILE" `id` with `data`, in the payload's language, into the launcher's tree.
void PutFileResource(Launcher* launcher, uint16_t id, std::vector<unsigned char> data);

// Removes "FILE" `id` from the launcher's tree when it holds one.
void RemoveFileResource(Launcher* launcher, uint16_t id);

// Plans the output for a payload of `payloadSize` bytes as resource "FILE" `payloadId`, in place
// of the stub's own: refused as TOO_LARGE when the launcher would pass its memory limit, as
// REFUSED when the stub cannot be rebuilt.
Result PlanWrap(const Launcher& stub, uint64_t payloadSize, WrapPlan* plan,
                uint16_t payloadId = PAYLOAD_STORED_ID);

// Writes the planned output with the payload streamed in, then patches its checksum.
Result WriteWrapped(const WrapPlan& plan, PayloadSource& payload, ByteSink& sink);

}  // namespace pe
