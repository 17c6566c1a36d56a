// The installer's command line: its path, in double quotes when it must be, and its arguments.
#pragma once

// An owned, writable copy, as CreateProcessW may write into the command line it is given.
class InstallerCommandLine {
  public:
    // The bare path when there are no arguments and the path holds no space or tab; else the
    // path in double quotes, then a space and the arguments when there are any.
    InstallerCommandLine(const wchar_t* path, const wchar_t* arguments);
    ~InstallerCommandLine();
    InstallerCommandLine(const InstallerCommandLine&) = delete;
    InstallerCommandLine& operator=(const InstallerCommandLine&) = delete;

    // Null when there was no memory for it.
    wchar_t* Get() const { return m_text; }

  private:
    wchar_t* m_text;
};
