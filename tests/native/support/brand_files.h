// Helpers of the branding tests: icon files built byte by byte, a launcher's resources read
// back, and wrap run on the test stub with branding options.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "pack_files.h"
#include "pe/pe_dialog.h"

namespace pack_test {

// The data of resource `type` `id` (its first language) of a launcher's bytes.
Bytes ResourceOf(const Bytes& file, uint16_t type, uint16_t id);

// `file` with the template of dialog `id` (its first language) changed by `edit` in place;
// the edit keeps the template's size.
Bytes WithDialog(Bytes file, uint16_t id, const std::function<void(pe::DialogTemplate*)>& edit);

// A bitmap image of an icon: the header, the palette, a colour row and a mask row per line.
Bytes DibImage(uint32_t size, uint16_t bits);

// A PNG's signature and its IHDR chunk of `size` by `size`, and no more.
Bytes PngSignatureAndHeader(uint32_t size);

// A PNG of `size` by `size`: its signature, an IHDR, an IDAT and the IEND chunk.
Bytes PngImage(uint32_t size);

// A .ico file of these images, each entry stating its size; the data laid out one after another.
Bytes IcoFile(const std::vector<std::pair<uint32_t, Bytes>>& images);

// A valid .ico of a 16x16 32-bit and a 32x32 8-bit bitmap and a 256x256 PNG.
Bytes GoodIco();

// A test directory with a one-file package, wrapped onto the test stub with branding options.
class BrandingTest : public FilesTest {
  protected:
    std::string Package();
    std::string Out() const { return PathOf("out.exe"); }
    // wrap -o Out() --stub STUB OPTIONS... PACKAGE; the stub the mingw linker built by default.
    PackRun WrapWith(std::vector<std::string> options, const std::string& stub = TestStub());
    static std::string TestStub();
};

}  // namespace pack_test
