// The launcher's own command line: its options, and the rest, which the installer is handed.
#pragma once

namespace options {

struct LauncherOptions {
    bool silent;   // /S: no question and no failure dialog
    bool help;     // /?: the options and exit codes in a message box, nothing else
    bool extract;  // /EXTRACT=DIR: the package written into DIR, nothing run
    // What the installer is handed first: under /S the silent arguments that wrap stored, else
    // (and when none are stored) L"".
    const wchar_t* storedArguments;
    // What it is handed after them: the rest of the line as typed, inside it (L"" when none).
    const wchar_t* setupArguments;
    const wchar_t* logPath;      // /LOG=FILE: the file's name, inside the line; null for no log
    int logPathLength;           // its length; the name is not ended by a NUL in the line
    const wchar_t* extractPath;  // /EXTRACT=DIR: the folder's name, inside the line; null when
    int extractPathLength;       // empty, which no folder is named
};

// Reads a command line as the system hands it to a program: the program's name first (to the
// next double quote when it starts with one, else to the first space or tab), then the
// launcher's options, each a word of its own: /S or /s, /?, /LOG=FILE and /EXTRACT=DIR (any
// letter case; also /LOG="FILE" and "/LOG=FILE", for a name with spaces; an empty log name
// gives no log; the last one counts) and --, which ends them. The first word that is none of
// these starts the installer's arguments, which run to the end of the line. Under /S the
// `silentArguments` that wrap stored (null or L"" when none are) go before them.
LauncherOptions ReadLauncherOptions(const wchar_t* commandLine,
                                    const wchar_t* silentArguments = nullptr);

}  // namespace options
