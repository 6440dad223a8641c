#pragma once

// The PDF object writer: numbered indirect objects and streams, assembled
// into a PDF 1.7 file with a classic cross-reference table (no object
// streams, no incremental updates, no encryption).
//
// Objects may be allocated before they are set, so that pages can refer to
// fonts and the page tree whose dictionaries are written last; a slot that
// is never set is written as a null object. Everything is kept in memory and
// assembled once by finish(), counting offsets while writing, so the
// cross-reference table needs no second pass. Stream data are compressed
// when they are set, which keeps the writer's memory close to the size of
// the finished file.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "brisle/export/pdf_value.h"

namespace brisle::exporter {

// Streams longer than this are deflated unless told otherwise.
inline constexpr std::size_t MIN_COMPRESSED_STREAM_LENGTH = 33;

struct StreamOptions {
  bool compress = true;
};

struct PdfTrailer {
  PdfRef root;
  std::optional<PdfRef> info;
  // The version in the file header; PDF/X-4 files declare 1.6.
  std::string_view version = "1.7";
};

class PdfWriter {
 public:
  struct Slot {
    std::optional<PdfValue> value;                    // empty while only allocated
    std::optional<std::vector<std::uint8_t>> stream;  // stored bytes, for streams
  };

  // Reserves the next object number.
  PdfRef alloc();
  PdfRef set(PdfRef ref, PdfValue value);
  PdfRef add(PdfValue value);

  // Stores the data (deflated and given `Filter` /FlateDecode when longer
  // than 32 bytes, compression is on and the dictionary names no filter) and
  // sets `Length` to the stored size, after the caller's entries.
  PdfRef setStream(PdfRef ref, PdfDict dict, std::span<const std::uint8_t> data,
                   StreamOptions options = {});
  PdfRef setStream(PdfRef ref, PdfDict dict, std::string_view data, StreamOptions options = {});
  PdfRef addStream(PdfDict dict, std::span<const std::uint8_t> data, StreamOptions options = {});
  PdfRef addStream(PdfDict dict, std::string_view data, StreamOptions options = {});

  // Header, objects, cross-reference table and trailer. The file identifier
  // is hash128 of the header and objects, so equal content gives equal files.
  std::vector<std::uint8_t> finish(const PdfTrailer& trailer) const;

  std::size_t objectCount() const { return objects_.size(); }
  // The slot of an allocated object; throws std::out_of_range for others.
  const Slot& slot(PdfRef ref) const;

 private:
  Slot& slotFor(PdfRef ref);

  std::vector<Slot> objects_;  // slot i is object number i + 1
};

// zlib-wrapped DEFLATE at level 6, as FlateDecode expects.
std::vector<std::uint8_t> deflateBytes(std::span<const std::uint8_t> data);

}  // namespace brisle::exporter
