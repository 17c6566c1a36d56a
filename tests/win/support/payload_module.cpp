// Payload bytes, and a host module that carries them as resource "FILE" 1 for real.
#include <atomic>

#include "framework/winapp.h"
#include "test_support.h"

namespace test_support {

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// 251 does not divide the usual power-of-two block sizes, so a block that lands in the wrong place
// shows: byte 0 is 0, but byte 256 is 5 and byte 4096 is 80.
Bytes PatternBytes(size_t size) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = BYTE(i % 251);
    return bytes;
}

bool AddPayloadResource(const std::string& path, const Bytes& payload, int id) {
    HANDLE update = BeginUpdateResourceA(path.c_str(), FALSE);
    if (!update) return false;
    BOOL added = UpdateResourceA(update, "FILE", MAKEINTRESOURCEA(id),
                                 MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                 const_cast<unsigned char*>(payload.data()), DWORD(payload.size()));
    // EndUpdateResourceA comes first in the expression so that the update handle is closed even if
    // adding failed. Its second argument then discards the changes, leaving the file as it was.
    return EndUpdateResourceA(update, !added) && added;
}

namespace {

std::string ExecutableDirectory() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string text(path, length);
    return text.substr(0, text.find_last_of('\\') + 1);
}

// A fresh file name beside the host for each module of this process.
std::string NewModulePath() {
    // The process id keeps test programs running side by side apart, and the counter separates
    // modules within one process.
    static std::atomic<int> counter{0};
    return ExecutableDirectory() + "payload_host-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(counter++) + ".dll";
}

}  // namespace

PayloadModule::PayloadModule() { Load(nullptr, 1); }

PayloadModule::PayloadModule(const Bytes& payload, int id) { Load(&payload, id); }

// The payload goes in before the module is loaded, because a loaded file cannot be rewritten.
// Every early return leaves m_module null, which ok() reports, and the framework's resource handle
// untouched.
void PayloadModule::Load(const Bytes* payload, int id) {
    m_path = NewModulePath();
    std::string host = ExecutableDirectory() + "payload_host.dll";
    if (!CopyFileA(host.c_str(), m_path.c_str(), FALSE)) return;
    if (payload && !AddPayloadResource(m_path, *payload, id)) return;
    m_module = LoadLibraryExA(m_path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!m_module) return;
    m_previous = AfxGetResourceHandle();
    AfxSetResourceHandle(m_module);
}

// The framework gets its earlier handle back before the module is freed, and the file is deleted
// last, since a mapped file cannot be. Nested modules must therefore end in reverse order of
// creation.
PayloadModule::~PayloadModule() {
    if (m_module) {
        AfxSetResourceHandle(m_previous);
        FreeLibrary(m_module);
    }
    DeleteFileA(m_path.c_str());
}

}  // namespace test_support
