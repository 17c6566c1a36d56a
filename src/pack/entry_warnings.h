// What the launcher takes from a package but Windows will not do as meant: an installer that
// cannot start, a name that comes out otherwise than on the machine that packed it.
#pragma once

#include <cstdint>
#include <string>

namespace pack {

// Why Windows will not start these bytes as setup.exe (no MZ or PE header, a DLL, a machine
// other than i386, an AMD64 program on 32-bit Windows), or "" when its headers are a program's.
std::string InstallerWarning(const unsigned char* bytes, uint64_t size);

// The kind of installer the bytes plainly are, by the public markers of its kind, with the
// switch that makes it silent: an NSIS installer, an Inno Setup installer, a Windows Installer
// package. Null when they are none of these (or another kind).
struct InstallerKind {
    const char* name;
    const char* silentSwitch;
};
const InstallerKind* RecognisedInstaller(const unsigned char* bytes, uint64_t size);

// The warning for an installer of `kind` wrapped without silent arguments: what /S then does,
// and how to store its switch.
std::string MissingSilentSwitchWarning(const InstallerKind& kind);

// What becomes of a name that is not ASCII, whose bytes Windows reads in its own code page;
// "" for an ASCII name.
std::string NonAsciiNameWarning(const std::string& name);

// What a file that a system keeps for itself beside the files of a folder is (.DS_Store,
// Thumbs.db, desktop.ini, anything in __MACOSX), named by any part of the name, any letter case;
// "" for a file of the product.
std::string SystemFileWarning(const std::string& name);

}  // namespace pack
