/*
 * Builds small WMF and EMF files in memory, so tests can state the drawing records and leave the
 * framing to the code. Calls that add a record can be chained, and the records are kept in the
 * order given. Asking for the bytes puts the header in front and the end record behind, and leaves
 * the builder unchanged, so more records can follow. Both formats are little-endian and share the
 * two helpers that write numbers.
 */
#pragma once

// Metafiles built record by record for tests.

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace brisle::import::testing {

using Bytes = std::vector<std::uint8_t>;

// Keeps the low 16 bits, low byte first, so negative coordinates come out in two's complement: -2
// becomes FE FF.
inline void putWord(Bytes& out, std::int32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}
inline void putDword(Bytes& out, std::uint32_t value) {
  // The low word goes first, so 0x9AC6CDD7 is stored as D7 CD C6 9A.
  putWord(out, static_cast<std::int32_t>(value & 0xFFFF));
  putWord(out, static_cast<std::int32_t>(value >> 16));
}

// A WMF: optional placeable header, the standard header, the records and
// the end-of-file record.
class WmfBuilder {
 public:
  WmfBuilder& placeable(int left, int top, int right, int bottom, int unitsPerInch) {
    // The order matters, since the header writes these five values as they stand. An empty list
    // means no placeable header.
    placeable_ = {left, top, right, bottom, unitsPerInch};
    return *this;
  }
  WmfBuilder& record(std::uint16_t function, std::initializer_list<std::int32_t> words) {
    // WMF sizes count 16-bit words, and the size and function fields take three. A record with two
    // parameters therefore has size 5.
    putDword(records_, static_cast<std::uint32_t>(3 + words.size()));
    putWord(records_, function);
    for (const std::int32_t word : words)
      putWord(records_, word);
    return *this;
  }
  Bytes bytes() const {
    Bytes out;
    if (!placeable_.empty()) {
      putDword(out, 0x9AC6CDD7);
      putWord(out, 0);
      for (int i = 0; i < 5; ++i)
        putWord(out, placeable_[i]);
      putDword(out, 0);
      putWord(out, 0);
    }
    // The standard header is nine words long, which is the 9 in its second field. The file size
    // and largest record size stay 0, so a reader cannot find its way by them.
    putWord(out, 1);
    putWord(out, 9);
    putWord(out, 0x0300);
    putDword(out, 0);
    putWord(out, 8);
    putDword(out, 0);
    putWord(out, 0);
    out.insert(out.end(), records_.begin(), records_.end());
    putDword(out, 3);
    putWord(out, 0);
    return out;
  }

 private:
  std::vector<int> placeable_;
  Bytes records_;
};

// An EMF: the header (with the given frame in 0.01 mm and a 96 dpi
// reference device), the records and the end-of-file record.
class EmfBuilder {
 public:
  // The default frame of 2540 by 2540 hundredths of a millimetre is one inch square.
  explicit EmfBuilder(std::int32_t frameRight = 2540, std::int32_t frameBottom = 2540)
      : frameRight_(frameRight), frameBottom_(frameBottom) {}
  EmfBuilder& record(std::uint32_t type, const Bytes& body) {
    putDword(records_, type);
    // EMF sizes count bytes and include the 8 of the type and size fields, so a body of two dwords
    // gives 16.
    putDword(records_, static_cast<std::uint32_t>(8 + body.size()));
    records_.insert(records_.end(), body.begin(), body.end());
    return *this;
  }
  EmfBuilder& record(std::uint32_t type, std::initializer_list<std::int32_t> dwords) {
    Bytes body;
    for (const std::int32_t value : dwords)
      putDword(body, static_cast<std::uint32_t>(value));
    return record(type, body);
  }
  Bytes bytes() const {
    Bytes out;
    // The fixed header is 88 bytes long, and the fields below must add up to that, because the
    // first record is expected right after it.
    putDword(out, 1);
    putDword(out, 88);
    for (int i = 0; i < 4; ++i)
      putDword(out, 0);  // bounds
    for (const std::int32_t v : {0, 0, frameRight_, frameBottom_})
      putDword(out, static_cast<std::uint32_t>(v));
    putDword(out, 0x464D4520);
    putDword(out, 0x10000);
    putDword(out, 0);  // size
    putDword(out, 0);  // records
    putWord(out, 0);   // handles
    putWord(out, 0);
    putDword(out, 0);  // description
    putDword(out, 0);
    putDword(out, 0);    // palette entries
    putDword(out, 960);  // reference device in pixels and millimetres: 96 dpi
    putDword(out, 960);
    // 254 mm is ten inches, and 960 pixels over ten inches give 96 dpi.
    putDword(out, 254);
    putDword(out, 254);
    out.insert(out.end(), records_.begin(), records_.end());
    // The end record is 20 bytes: type, size and three more dwords.
    putDword(out, 14);
    putDword(out, 20);
    for (int i = 0; i < 3; ++i)
      putDword(out, 0);
    return out;
  }

 private:
  std::int32_t frameRight_;
  std::int32_t frameBottom_;
  Bytes records_;
};

}  // namespace brisle::import::testing
