// The test installer's bytes, settings and report, for tests that run it for real.
#include "test_installer.h"

#include <cstdlib>

namespace test_support {

std::string TestInstallerPath() {
    // The build gives a path on this machine's file system; Wine shows it under Z:.
    std::string path = std::string("Z:") + TEST_INSTALLER_EXE;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

Bytes TestInstallerBytes() { return ReadFileBytes(TestInstallerPath()); }

Bytes SettingsFile(const Settings& settings) {
    std::string text;
    for (const auto& setting : settings) text += setting.first + "=" + setting.second + "\r\n";
    return BytesOf(text);
}

WindowHolder::WindowHolder(const std::string& windowClass, DWORD milliseconds) {
    std::string line = "\"" + TestInstallerPath() + "\" /linger " + std::to_string(milliseconds) +
                       " " + windowClass;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    // Suspended until it is in the job, so that nothing of it can escape the job.
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                        nullptr, &startup, &m_info)) {
        m_info = PROCESS_INFORMATION();
        return;
    }
    m_job = KillOnCloseJob(m_info.hProcess);
    ResumeThread(m_info.hThread);
    CloseHandle(m_info.hThread);
    if (!m_job || WaitForInputIdle(m_info.hProcess, 30000) != 0) End();
}

void WindowHolder::End() {
    if (m_info.hProcess) {
        TerminateProcess(m_info.hProcess, 0);
        WaitForSingleObject(m_info.hProcess, INFINITE);
        CloseHandle(m_info.hProcess);
        m_info.hProcess = nullptr;
    }
    if (m_job) CloseHandle(m_job);
    m_job = nullptr;
}

std::string ReportValue(const std::string& path, const std::string& key) {
    Bytes bytes = ReadFileBytes(path);
    std::string text(bytes.begin(), bytes.end());
    std::string prefix = key + "=";
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        if (text.compare(start, prefix.size(), prefix) == 0)
            return text.substr(start + prefix.size(), end - start - prefix.size());
        start = end + 2;
    }
    return "<missing>";
}

std::vector<std::string> ReportedArguments(const std::string& path) {
    std::vector<std::string> argv;
    int count = std::atoi(ReportValue(path, "argc").c_str());
    for (int i = 0; i < count; ++i) argv.push_back(ReportValue(path, "argv" + std::to_string(i)));
    return argv;
}

}  // namespace test_support
