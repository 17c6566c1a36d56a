// The launcher's own command line: its options, and the rest, which the installer is handed.
#pragma once

namespace options {

struct LauncherOptions {
    bool silent;                    // /S: no question and no failure dialog
    bool help;                      // /?: the options and exit codes in a message box, nothing else
    const wchar_t* setupArguments;  // the rest of the line as typed, inside it; L"" when none
};

// Reads a command line as the system hands it to a program: the program's name first (to the
// next double quote when it starts with one, else to the first space or tab), then the
// launcher's options, each a bare word: /S or /s, /? and --, which ends them. The first word
// that is none of these starts the installer's arguments, which run to the end of the line.
LauncherOptions ReadLauncherOptions(const wchar_t* commandLine);

}  // namespace options
