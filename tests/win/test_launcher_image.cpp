// The built launcher.exe as a file: hardening flags, relocations, imports, manifest and the
// exact bytes of the launcher dialog's template.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "launcher_driver.h"
#include "test_support.h"

namespace {

using test_support::Bytes;

const std::string& LauncherPath() {
    static const std::string path = driver::WindowsPath(LAUNCHER_EXE);
    return path;
}

// A PE image read from disk; offsets are checked before each read.
class Image {
  public:
    explicit Image(const std::string& path) : m_bytes(test_support::ReadFileBytes(path)) {
        if (m_bytes.size() < sizeof(IMAGE_DOS_HEADER)) return;
        LONG at = As<IMAGE_DOS_HEADER>(0)->e_lfanew;
        if (at <= 0 || !Fits(at, sizeof(IMAGE_NT_HEADERS32))) return;
        m_nt = As<IMAGE_NT_HEADERS32>(at);
        m_sections = (const IMAGE_SECTION_HEADER*)((const BYTE*)&m_nt->OptionalHeader +
                                                   m_nt->FileHeader.SizeOfOptionalHeader);
    }

    const IMAGE_NT_HEADERS32* nt() const { return m_nt; }

    const IMAGE_DATA_DIRECTORY& Directory(int index) const {
        return m_nt->OptionalHeader.DataDirectory[index];
    }

    // The names of the imported DLLs, in lower case.
    std::vector<std::string> ImportedDlls() const {
        std::vector<std::string> names;
        DWORD offset = FileOffset(Directory(IMAGE_DIRECTORY_ENTRY_IMPORT).VirtualAddress);
        for (; offset && Fits(offset, sizeof(IMAGE_IMPORT_DESCRIPTOR));
             offset += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
            const IMAGE_IMPORT_DESCRIPTOR* entry = As<IMAGE_IMPORT_DESCRIPTOR>(offset);
            if (!entry->Name) break;
            DWORD name = FileOffset(entry->Name);
            std::string text;
            while (name && name < m_bytes.size() && m_bytes[name]) text += (char)m_bytes[name++];
            std::transform(text.begin(), text.end(), text.begin(), ::tolower);
            names.push_back(text);
        }
        return names;
    }

  private:
    template <typename T>
    const T* As(size_t offset) const {
        return (const T*)&m_bytes[offset];
    }
    bool Fits(size_t offset, size_t size) const { return offset + size <= m_bytes.size(); }

    DWORD FileOffset(DWORD rva) const {
        for (WORD i = 0; i < m_nt->FileHeader.NumberOfSections; ++i) {
            const IMAGE_SECTION_HEADER& s = m_sections[i];
            if (rva >= s.VirtualAddress && rva < s.VirtualAddress + s.SizeOfRawData)
                return rva - s.VirtualAddress + s.PointerToRawData;
        }
        return 0;
    }

    Bytes m_bytes;
    const IMAGE_NT_HEADERS32* m_nt = nullptr;
    const IMAGE_SECTION_HEADER* m_sections = nullptr;
};

// launcher.exe and the stub that launcher-pack wraps.
TEST(LauncherImage, IsAHardenedPe32GuiProgramThatImportsOnlySystemDlls) {
    for (const std::string& path : {LauncherPath(), driver::WindowsPath(LAUNCHER_STUB_EXE)}) {
        SCOPED_TRACE(path);
        Image image(path);
        ASSERT_NE(nullptr, image.nt());
        EXPECT_EQ(IMAGE_FILE_MACHINE_I386, image.nt()->FileHeader.Machine);
        EXPECT_EQ(IMAGE_NT_OPTIONAL_HDR32_MAGIC, image.nt()->OptionalHeader.Magic);
        EXPECT_EQ(IMAGE_SUBSYSTEM_WINDOWS_GUI, image.nt()->OptionalHeader.Subsystem);
        // A system older than Windows 2000, which may save no SSE state, refuses to load it.
        EXPECT_EQ(5, image.nt()->OptionalHeader.MajorSubsystemVersion);
        EXPECT_EQ(5, image.nt()->OptionalHeader.MajorOperatingSystemVersion);
        WORD flags = image.nt()->OptionalHeader.DllCharacteristics;
        EXPECT_TRUE(flags & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE);
        EXPECT_TRUE(flags & IMAGE_DLLCHARACTERISTICS_NX_COMPAT);
        // Without relocations the loader could not move the image, and ASLR would do nothing.
        EXPECT_FALSE(image.nt()->FileHeader.Characteristics & IMAGE_FILE_RELOCS_STRIPPED);
        EXPECT_GT(image.Directory(IMAGE_DIRECTORY_ENTRY_BASERELOC).Size, 0u);
        // Libraries the system always takes from its own folder, loaded before the program runs.
        std::vector<std::string> dlls = image.ImportedDlls();
        std::sort(dlls.begin(), dlls.end());
        EXPECT_EQ((std::vector<std::string>{"kernel32.dll", "msvcrt.dll", "user32.dll"}), dlls);
    }
}

// The resources of launcher.exe, loaded as data.
class Resources {
  public:
    Resources()
        : m_module(LoadLibraryExA(LauncherPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
    ~Resources() {
        if (m_module) FreeLibrary(m_module);
    }

    // The bytes of resource `id` of `type` in English (United States); empty if missing.
    Bytes Find(LPCSTR type, int id) const {
        HRSRC found = FindResourceExA(m_module, type, MAKEINTRESOURCEA(id),
                                      MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
        if (!found) return Bytes();
        const BYTE* data = (const BYTE*)LockResource(LoadResource(m_module, found));
        return Bytes(data, data + SizeofResource(m_module, found));
    }

  private:
    HMODULE m_module;
};

TEST(LauncherImage, ManifestRunsAsInvokerOnEverySupportedSystemWithClassicControls) {
    Bytes bytes = Resources().Find(RT_MANIFEST, 1);
    std::string manifest(bytes.begin(), bytes.end());
    ASSERT_FALSE(manifest.empty());
    EXPECT_NE(std::string::npos, manifest.find("level=\"asInvoker\""));
    // Windows 7, 8, 8.1 and 10/11; Vista reads no such list.
    const char* systems[] = {
        "35138b9a-5d96-4fbd-8e2d-a2440225f93a", "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38",
        "1f676c76-80e1-4239-95bb-83d0f6d0da78", "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"};
    for (const char* id : systems) EXPECT_NE(std::string::npos, manifest.find(id)) << id;
    EXPECT_EQ(std::string::npos, manifest.find("Common-Controls"));
}

// Writes a dialog template the way the dialog manager reads it.
class TemplateWriter {
  public:
    void Word(unsigned value) {
        m_bytes.push_back((BYTE)value);
        m_bytes.push_back((BYTE)(value >> 8));
    }
    void Dword(unsigned long value) {
        Word(value & 0xFFFF);
        Word(value >> 16);
    }
    void Text(const char* text) {
        for (; *text; ++text) Word((BYTE)*text);
        Word(0);
    }
    void AlignToDword() {
        while (m_bytes.size() % 4) m_bytes.push_back(0);
    }
    void Control(unsigned long style, int x, int y, int cx, int cy, int id, unsigned kind,
                 const char* text, unsigned long exStyle = 0) {
        AlignToDword();
        Dword(0);  // help identifier
        Dword(exStyle);
        Dword(style);
        for (int value : {x, y, cx, cy}) Word(value);
        Dword(id);
        Word(0xFFFF);
        Word(kind);
        Text(text);
        Word(0);  // no creation data
    }
    const Bytes& bytes() const { return m_bytes; }

  private:
    Bytes m_bytes;
};

TEST(LauncherImage, LauncherDialogTemplateIsExactToTheByte) {
    const unsigned BUTTON = 0x0080, STATIC = 0x0082;
    TemplateWriter t;
    t.Word(1);       // extended format, version 1
    t.Word(0xFFFF);  // its signature
    t.Dword(0);      // help identifier
    t.Dword(WS_EX_APPWINDOW);
    t.Dword(0x90C800C0);
    t.Word(4);  // controls
    for (int value : {0, 0, 217, 60}) t.Word(value);
    t.Word(0);  // no menu
    t.Word(0);  // the system's dialog class
    t.Text("Brelvane 2.0 Setup");
    t.Word(8);       // points
    t.Word(0);       // weight
    t.Word(0x0100);  // not italic (low byte), character set 1 (high byte)
    t.Text("MS Sans Serif");
    t.Control(0x50010001, 66, 38, 35, 14, IDOK, BUTTON, "Yes");
    t.Control(0x50010000, 116, 38, 35, 14, IDCANCEL, BUTTON, "No");
    t.Control(0x50020001, 5, 10, 205, 10, 1001, STATIC, "Do you wish to install Brelvane now ?");
    // The progress bar: an owner-drawn static in a sunken edge, hidden until "Yes".
    t.Control(0x4000000D, 10, 24, 197, 8, 1002, STATIC, "", WS_EX_STATICEDGE);
    EXPECT_EQ(t.bytes(), Resources().Find(RT_DIALOG, 102));
}

}  // namespace
