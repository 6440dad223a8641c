/*
 * Collects numbered PDF objects and writes them out as a complete file. A caller gets a number
 * from alloc, may refer to it at once from other objects, and fills it later with set or
 * setStream; add and addStream do both steps in one call. Streams are compressed when they are
 * stored, not when the file is written. finish then emits the objects in number order, noting
 * where each begins, and ends with the cross-reference table and trailer built from those offsets.
 * It changes no slot, so it can be called again.
 */
#include "brisle/export/pdf_writer.h"

#include <zlib.h>

#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

#include "brisle/export/hash128.h"

namespace brisle::exporter {

std::vector<std::uint8_t> deflateBytes(std::span<const std::uint8_t> data) {
  z_stream stream{};
  if (deflateInit(&stream, 6) != Z_OK) throw std::runtime_error("zlib deflateInit failed");
  std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(data.size())));
  // Bytes are fed in chunks that fit zlib's 32-bit counters.
  constexpr std::size_t CHUNK = std::size_t(1) << 30;
  std::size_t consumed = 0;
  int status = Z_OK;
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size(), CHUNK));
  while (status != Z_STREAM_END) {
    if (stream.avail_in == 0 && consumed < data.size()) {
      const std::size_t piece = std::min(CHUNK, data.size() - consumed);
      stream.next_in = const_cast<Bytef*>(data.data() + consumed);
      stream.avail_in = static_cast<uInt>(piece);
      consumed += piece;
    }
    // The output window is used up. It is either moved on within the buffer, when the buffer is
    // larger than one chunk, or the buffer grows first. The write position is kept as an offset
    // because resize may move the storage.
    if (stream.avail_out == 0) {
      const std::size_t written = static_cast<std::size_t>(stream.next_out - out.data());
      if (written == out.size()) out.resize(out.size() + CHUNK);
      stream.next_out = out.data() + written;
      stream.avail_out = static_cast<uInt>(std::min(CHUNK, out.size() - written));
    }
    // Z_FINISH waits until the last piece has been taken in. From then on each call passes it
    // again, as zlib requires, until the end of the stream is reported.
    status =
        deflate(&stream, consumed == data.size() && stream.avail_in == 0 ? Z_FINISH : Z_NO_FLUSH);
    if (status == Z_STREAM_ERROR) {
      deflateEnd(&stream);
      throw std::runtime_error("zlib deflate failed");
    }
  }
  out.resize(static_cast<std::size_t>(stream.next_out - out.data()));
  deflateEnd(&stream);
  return out;
}

PdfRef PdfWriter::alloc() {
  objects_.emplace_back();
  // Numbers start at 1 because object 0 is reserved for the head of the free list, so object n
  // lives at index n - 1.
  return PdfRef{static_cast<int>(objects_.size())};
}

PdfWriter::Slot& PdfWriter::slotFor(PdfRef ref) {
  if (ref.num < 1 || static_cast<std::size_t>(ref.num) > objects_.size()) {
    throw std::out_of_range("PDF object " + std::to_string(ref.num) + " was never allocated");
  }
  return objects_[static_cast<std::size_t>(ref.num) - 1];
}

const PdfWriter::Slot& PdfWriter::slot(PdfRef ref) const {
  return const_cast<PdfWriter*>(this)->slotFor(ref);
}

PdfRef PdfWriter::set(PdfRef ref, PdfValue value) {
  Slot& slot = slotFor(ref);
  slot.value = std::move(value);
  // Without this, an object that was a stream before would still write its old data after the new
  // value.
  slot.stream.reset();
  return ref;
}

PdfRef PdfWriter::add(PdfValue value) {
  return set(alloc(), std::move(value));
}

PdfRef PdfWriter::setStream(PdfRef ref, PdfDict dict, std::span<const std::uint8_t> data,
                            StreamOptions options) {
  Slot& slot = slotFor(ref);
  std::vector<std::uint8_t> stored;
  // A Filter set by the caller means the data is already encoded, so it is stored unchanged. Very
  // short data is left alone too, since the zlib framing and the extra entry can outweigh the
  // gain.
  if (options.compress && !dict.contains("Filter") && data.size() >= MIN_COMPRESSED_STREAM_LENGTH) {
    stored = deflateBytes(data);
    dict.set("Filter", name("FlateDecode"));
  } else {
    stored.assign(data.begin(), data.end());
  }
  // Set last, and over any Length from the caller, because it must count the bytes as stored after
  // compression.
  dict.set("Length", static_cast<double>(stored.size()));
  slot.value = PdfValue(std::move(dict));
  slot.stream = std::move(stored);
  return ref;
}

PdfRef PdfWriter::setStream(PdfRef ref, PdfDict dict, std::string_view data,
                            StreamOptions options) {
  return setStream(ref, std::move(dict),
                   std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()),
                   options);
}

PdfRef PdfWriter::addStream(PdfDict dict, std::span<const std::uint8_t> data,
                            StreamOptions options) {
  return setStream(alloc(), std::move(dict), data, options);
}

PdfRef PdfWriter::addStream(PdfDict dict, std::string_view data, StreamOptions options) {
  return setStream(alloc(), std::move(dict), data, options);
}

namespace {

void append(std::vector<std::uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

std::vector<std::uint8_t> PdfWriter::finish(const PdfTrailer& trailer) const {
  std::vector<std::uint8_t> out;
  std::size_t estimate = 64 + objects_.size() * 64;
  for (const Slot& slot : objects_) {
    if (slot.stream) estimate += slot.stream->size();
  }
  out.reserve(estimate);

  append(out, "%PDF-");
  append(out, trailer.version);
  // Four bytes above 127 in a comment mark the file as binary for tools that would otherwise treat
  // it as text.
  append(out, "\n%\xE2\xE3\xCF\xD3\n");
  std::vector<std::size_t> offsets;
  offsets.reserve(objects_.size());
  std::string text;
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    const Slot& slot = objects_[i];
    // Must be taken before the object is appended. With a three-character version the header is 5
    // + 3 + 7 = 15 bytes, so object 1 starts at 15.
    offsets.push_back(out.size());
    text = std::to_string(i + 1);
    text += " 0 obj\n";
    // A number that was allocated but never set still gets an object, which keeps the numbering
    // free of gaps for the table below.
    if (slot.value) {
      serializeTo(text, *slot.value);
    } else {
      text += "null";
    }
    text += '\n';
    if (slot.stream) {
      text += "stream\n";
      append(out, text);
      out.insert(out.end(), slot.stream->begin(), slot.stream->end());
      text = "\nendstream\n";
    }
    text += "endobj\n";
    append(out, text);
  }

  // The identifier is a hash of everything written so far, so the same objects and version give
  // the same file.
  const Hash128 id = hash128(std::span<const std::uint8_t>(out));
  const std::size_t xrefOffset = out.size();
  text = "xref\n0 " + std::to_string(objects_.size() + 1) + "\n0000000000 65535 f \n";
  char entry[32];
  for (std::size_t offset : offsets) {
    // Readers find entries by position, so each one must be exactly 20 bytes, including the space
    // before the newline. Offset 15 becomes "0000000015 00000 n ".
    std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                  static_cast<unsigned long long>(offset));
    text += entry;
  }
  PdfDict trailerDict{{"Size", static_cast<double>(objects_.size() + 1)}, {"Root", trailer.root}};
  if (trailer.info) trailerDict.set("Info", *trailer.info);
  const PdfString idString = str(std::span<const std::uint8_t>(id));
  trailerDict.set("ID", PdfArray{idString, idString});
  text += "trailer\n";
  serializeTo(text, trailerDict);
  text += "\nstartxref\n" + std::to_string(xrefOffset) + "\n%%EOF\n";
  append(out, text);
  return out;
}

}  // namespace brisle::exporter
