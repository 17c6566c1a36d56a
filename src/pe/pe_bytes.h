// A bounded little-endian reader and a growing writer for the formats of resources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pe {

// Reads from a range; every read past its end fails and leaves `ok` false for good.
class ByteReader {
  public:
    ByteReader(const unsigned char* bytes, size_t size) : m_bytes(bytes), m_size(size) {}

    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    // A NUL-terminated UTF-16 text.
    std::u16string Text();
    // Skips to the next multiple of four from the range's start.
    void AlignTo4();
    void Take(size_t count, std::vector<unsigned char>* out);
    void SkipTo(size_t offset);  // anywhere in the range
    // Values at an offset from the range's start, the position left where it is.
    uint16_t U16At(size_t offset);
    uint32_t U32At(size_t offset);

    bool ok() const { return m_ok; }
    size_t offset() const { return m_at; }
    size_t size() const { return m_size; }

  private:
    bool Has(size_t count);

    const unsigned char* m_bytes;
    size_t m_size;
    size_t m_at = 0;
    bool m_ok = true;
};

// Appends little-endian values.
class ByteWriter {
  public:
    void U8(uint8_t value) { bytes.push_back(value); }
    void U16(uint16_t value);
    void U32(uint32_t value);
    // A UTF-16 text and its NUL.
    void Text(const std::u16string& text);
    void AlignTo4();
    void Put16At(size_t offset, uint16_t value);

    std::vector<unsigned char> bytes;
};

}  // namespace pe
