// Untrusted metafile bytes through the WMF and EMF players and the DIB
// functions.

#include <cstddef>
#include <cstdint>
#include <span>

#include "brisle/import/metafile/dib.h"
#include "brisle/import/metafile/metafile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brisle::import;
  const std::span<const std::uint8_t> bytes(data, size);
  try {
    if (isEmf(bytes)) convertEmf(bytes);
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
