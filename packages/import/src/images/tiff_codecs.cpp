/*
 * Expands the compressed bytes of one TIFF strip or tile, by PackBits, LZW or deflate. No state
 * survives a call. The PackBits and LZW loops track a read and a write position and stop when
 * either buffer runs out, while the deflate path hands both buffers to zlib in pieces. Bytes
 * decoded before a fault in the data are kept; an error is raised for old-style LZW and for
 * deflate data that fails both as a zlib stream and as a raw one.
 */
#include "images/tiff_codecs.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "brisle/import/images/tiff_decoder.h"

namespace brisle::import::tiff {

void unpackBits(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  std::size_t read = 0;
  std::size_t written = 0;
  while (read < in.size() && written < out.size()) {
    // Read as signed, 0 to 127 announces header + 1 literal bytes, -127 to -1 repeats the next
    // byte 1 - header times, and -128 does nothing. For example 0xFE is -2, so the next byte is
    // written three times.
    const int header = static_cast<std::int8_t>(in[read++]);
    if (header >= 0) {
      const std::size_t count =
          std::min({static_cast<std::size_t>(header) + 1, in.size() - read, out.size() - written});
      std::memcpy(out.data() + written, in.data() + read, count);
      // Advances by the announced length even if the copy was clipped; `read` may then pass the
      // end, which ends the loop.
      read += static_cast<std::size_t>(header) + 1;
      written += count;
    } else if (header != -128) {
      if (read >= in.size()) break;
      const std::uint8_t value = in[read++];
      const std::size_t count =
          std::min(static_cast<std::size_t>(1 - header), out.size() - written);
      std::memset(out.data() + written, value, count);
      written += count;
    }
  }
}

void decodeLzw(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  // A stream opening with the clear code 256, packed low bit first, starts with a zero byte and
  // then a set low bit. Packed high bit first, as read below, it starts with 0x80.
  if (in.size() >= 2 && in[0] == 0 && (in[1] & 1))
    throw TiffError("Old-style (pre-6.0) LZW compression is not supported.");
  constexpr unsigned CLEAR = 256;
  constexpr unsigned END = 257;
  constexpr unsigned MAX_CODES = 4096;
  // Every string of the table has already been written to the output, so an
  // entry is just where its bytes lie there. A new entry (the previous
  // string plus the first byte of the current one) is contiguous because
  // the current string follows the previous one directly.
  std::array<std::size_t, MAX_CODES> start{};
  std::array<std::size_t, MAX_CODES> length{};

  std::size_t written = 0;
  unsigned codeSize = 9;
  unsigned nextCode = 258;
  bool havePrevious = false;
  std::size_t previousStart = 0;
  std::size_t previousLength = 0;
  std::uint64_t bitPosition = 0;
  const std::uint64_t totalBits = static_cast<std::uint64_t>(in.size()) * 8;

  const auto copyWithin = [&](std::size_t from, std::size_t count) {
    for (std::size_t i = 0; i < count && written < out.size(); ++i)
      out[written++] = out[from + i];
  };

  while (bitPosition + codeSize <= totalBits && written < out.size()) {
    unsigned code = 0;
    for (unsigned i = 0; i < codeSize; ++i, ++bitPosition)
      code = (code << 1) | ((in[bitPosition >> 3] >> (7 - (bitPosition & 7))) & 1u);
    if (code == CLEAR) {
      codeSize = 9;
      nextCode = 258;
      havePrevious = false;
      continue;
    }
    if (code == END) break;
    const std::size_t currentStart = written;
    std::size_t currentLength = 1;
    if (code < 256) {
      out[written++] = static_cast<std::uint8_t>(code);
    } else if (havePrevious && code < nextCode) {
      currentLength = length[code];
      copyWithin(start[code], currentLength);
    } else if (havePrevious && code == nextCode) {
      // The code names the entry about to be made, so its string is the previous one plus that
      // string's own first byte. After a clear, codes 97 and 258 write "a" and then "aa".
      currentLength = previousLength + 1;
      copyWithin(previousStart, previousLength);
      if (written < out.size()) out[written++] = out[previousStart];
    } else {
      break;
    }
    // Once 4096 entries exist the table stays as it is until a clear code. The first code after a
    // clear adds nothing, having no previous string.
    if (havePrevious && nextCode < MAX_CODES) {
      start[nextCode] = previousStart;
      length[nextCode] = previousLength + 1;
      ++nextCode;
    }
    havePrevious = true;
    previousStart = currentStart;
    previousLength = currentLength;
    // Codes widen one entry early, as every TIFF LZW writer does.
    if (nextCode + 1 >= (1u << codeSize) && codeSize < 12) ++codeSize;
  }
}

namespace {

enum class InflateOutcome { Inflated, Corrupt };

// Reports Corrupt only if nothing was produced, so a stream damaged midway keeps its good
// beginning. Empty input counts as Inflated and leaves `out` untouched.
InflateOutcome inflateInto(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                           int windowBits) {
  z_stream stream{};
  if (inflateInit2(&stream, windowBits) != Z_OK) return InflateOutcome::Corrupt;
  std::size_t consumed = 0;
  std::size_t produced = 0;
  int status = Z_OK;
  // zlib counts in 32-bit units; feed large buffers in pieces.
  constexpr std::size_t PIECE = 1u << 30;
  while (status == Z_OK && produced < out.size()) {
    if (stream.avail_in == 0 && consumed < in.size()) {
      const std::size_t piece = std::min(PIECE, in.size() - consumed);
      stream.next_in = const_cast<Bytef*>(in.data() + consumed);
      stream.avail_in = static_cast<uInt>(piece);
      consumed += piece;
    }
    const std::size_t room = std::min(PIECE, out.size() - produced);
    stream.next_out = out.data() + produced;
    stream.avail_out = static_cast<uInt>(room);
    const bool moreInput = consumed < in.size();
    status = inflate(&stream, moreInput ? Z_NO_FLUSH : Z_SYNC_FLUSH);
    produced += room - stream.avail_out;
    if (status == Z_BUF_ERROR && !moreInput) break;  // the data simply ends
    // No progress was possible with this piece, but more input is waiting, so the loop goes on.
    if (status == Z_BUF_ERROR) status = Z_OK;
  }
  inflateEnd(&stream);
  const bool failed = status == Z_DATA_ERROR || status == Z_NEED_DICT || status == Z_MEM_ERROR ||
                      status == Z_STREAM_ERROR;
  return failed && produced == 0 ? InflateOutcome::Corrupt : InflateOutcome::Inflated;
}

}  // namespace

void inflateDeflate(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  if (inflateInto(in, out, 15) == InflateOutcome::Inflated) return;
  // A raw stream normally fails the zlib header check without output. The buffer is zeroed again
  // so that the second attempt, with negative window bits for raw deflate, starts from the same
  // state.
  std::fill(out.begin(), out.end(), 0);
  if (inflateInto(in, out, -15) == InflateOutcome::Inflated) return;
  throw TiffError("Deflate data in TIFF is corrupt.");
}

}  // namespace brisle::import::tiff
