// A private temporary directory made the process's TMP and TEMP.
#include <atomic>

#include "test_support.h"

namespace test_support {

namespace {

bool ReadVariable(const char* name, std::string* value) {
    char buffer[4096];
    DWORD length = GetEnvironmentVariableA(name, buffer, sizeof buffer);
    // On success the length leaves out the NUL; for a buffer that is too small it is the size
    // needed, hence the upper test.
    if (length == 0 || length >= sizeof buffer) return false;
    value->assign(buffer, length);
    return true;
}

void RestoreVariable(const char* name, bool had, const std::string& value) {
    // A null value deletes the variable, so one that was not set before does not remain as an
    // empty one.
    SetEnvironmentVariableA(name, had ? value.c_str() : nullptr);
}

std::string SystemTempPath() {
    char buffer[MAX_PATH + 1];
    DWORD length = GetTempPathA(sizeof buffer, buffer);
    return length && length < sizeof buffer ? std::string(buffer, length) : std::string();
}

std::string WithBackslash(std::string path) {
    if (!path.empty() && path.back() != '\\') path += '\\';
    return path;
}

}  // namespace

ScopedTempEnvironment::ScopedTempEnvironment(const std::string& value) {
    // Both old values are saved before either variable changes, for the destructor to restore.
    m_hadTmp = ReadVariable("TMP", &m_tmp);
    m_hadTemp = ReadVariable("TEMP", &m_temp);
    SetEnvironmentVariableA("TMP", value.c_str());
    SetEnvironmentVariableA("TEMP", value.c_str());
}

ScopedTempEnvironment::~ScopedTempEnvironment() {
    RestoreVariable("TMP", m_hadTmp, m_tmp);
    RestoreVariable("TEMP", m_hadTemp, m_temp);
}

ScopedTempDir::ScopedTempDir(const std::string& parent) {
    static std::atomic<int> counter{0};
    // The base is resolved before the environment changes. A second default directory is thus made
    // inside the first, so the two must be destroyed in reverse order.
    std::string base = WithBackslash(parent.empty() ? SystemTempPath() : parent);
    for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
        std::string candidate =
            base + "lt" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
        // Creation fails if the name exists, so a leftover directory is never adopted; the next
        // number is tried instead. After 100 failures m_path stays empty and TMP and TEMP are left
        // alone.
        if (CreateDirectoryA(candidate.c_str(), nullptr)) m_path = candidate + "\\";
    }
    if (!m_path.empty()) m_environment = new ScopedTempEnvironment(m_path);
}

ScopedTempDir::~ScopedTempDir() {
    // The variables are restored first, so they do not name a directory that is being removed.
    delete m_environment;
    if (!m_path.empty()) RemoveTree(m_path);
}

}  // namespace test_support
