// The installer's command line: its program, in double quotes when it must be, and its arguments.
#pragma once

// An owned, writable copy, as CreateProcessW may write into the command line it is given.
class InstallerCommandLine {
  public:
    // `program`, then for a Windows Installer package (`package` not null) "/i" and the
    // package's path in double quotes, then `stored` and `given` as they are: each part that is
    // not empty after one space. The program bare when nothing follows it and it holds no space
    // or tab, else in double quotes.
    InstallerCommandLine(const wchar_t* program, const wchar_t* package, const wchar_t* stored,
                         const wchar_t* given);
    ~InstallerCommandLine();
    InstallerCommandLine(const InstallerCommandLine&) = delete;
    InstallerCommandLine& operator=(const InstallerCommandLine&) = delete;

    // Null when there was no memory for it.
    wchar_t* Get() const { return m_text; }
    // What follows the program and its space, inside Get(); L"" when nothing does.
    const wchar_t* Arguments() const { return m_arguments; }

  private:
    wchar_t* m_text;
    const wchar_t* m_arguments;
};
