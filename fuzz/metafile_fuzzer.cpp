// Untrusted metafile bytes through the WMF and EMF players and the DIB
// functions, and, wrapped as the EMF+ records of an EMF that draws nothing
// with GDI, through the EMF+ player.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "brisle/import/metafile/dib.h"
#include "brisle/import/metafile/metafile.h"

namespace {

void putDword(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// An EMF with a one-inch frame whose only record is a comment holding
// `records` as EMF+.
std::vector<std::uint8_t> emfPlusOnly(std::span<const std::uint8_t> records) {
  std::vector<std::uint8_t> out;
  const std::uint32_t header[22] = {1,       88, 0, 0, 0, 0, 0, 0,   2540, 2540, 0x464D4520,
                                    0x10000, 0,  0, 0, 0, 0, 0, 960, 960,  254,  254};
  for (const std::uint32_t v : header)
    putDword(out, v);
  const std::size_t padded = (records.size() + 3) / 4 * 4;
  putDword(out, 70);
  putDword(out, static_cast<std::uint32_t>(16 + padded));
  putDword(out, static_cast<std::uint32_t>(4 + records.size()));
  putDword(out, 0x2B464D45);
  out.insert(out.end(), records.begin(), records.end());
  out.resize(out.size() + padded - records.size(), 0);
  for (const std::uint32_t v : {14u, 20u, 0u, 0u, 0u})
    putDword(out, v);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brisle::import;
  const std::span<const std::uint8_t> bytes(data, size);
  try {
    if (isEmf(bytes)) convertEmf(bytes);
  } catch (const MetafileError&) {
  }
  try {
    convertEmf(emfPlusOnly(bytes));
  } catch (const MetafileError&) {
  }
  try {
    if (isWmf(bytes)) {
      convertWmf(bytes);
      WmfOptions sized;
      sized.widthPt = 100;
      sized.heightPt = 50;
      convertWmf(bytes, sized);
    }
  } catch (const MetafileError&) {
  }
  if (const auto split = splitDib(bytes)) decodeDib(split->bmi, split->bits);
  return 0;
}
