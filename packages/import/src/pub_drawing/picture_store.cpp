/*
 * Turns the pictures a drawing uses into embeddable image data, keyed by their one-based place in
 * the picture store. decodePictures lists the store with readStore, which notes in which of two
 * streams each picture record lies, then cuts out the record of each used id and passes its data
 * to the metafile or the bitmap path of PictureDecoderRun. All decoding draws on one shared byte
 * budget. Failures travel as exceptions to the loop over the ids, which gives the bytes back,
 * reports the loss unless that was already done, and goes on with the next picture.
 */
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "brisle/import/images/embeddable.h"
#include "brisle/import/images/image_sniff.h"
#include "brisle/import/images/png_encoder.h"
#include "brisle/import/metafile/dib.h"
#include "brisle/import/pub_drawing/escher_pictures.h"
#include "brisle/import/pub_drawing/escher_records.h"
#include "brisle/model/unicode/utf.h"
#include "pub_drawing/escher_bytes.h"

namespace brisle::import {
namespace {

using escher::u16At;
using escher::u32At;
using escher::u8At;
using Bytes = std::span<const std::uint8_t>;

// Size of the fixed part of a store entry. The optional name follows it, and after the name there
// may be an embedded picture record.
constexpr std::size_t BSE_MIN_LENGTH = 36;
// Covers the uncompressed size, four bounds, width and height, stored size and compression code.
// The picture data starts right after it.
constexpr std::size_t METAFILE_HEADER_SIZE = 34;
constexpr std::size_t INFLATE_SLICE = 8192;

// A picture that cannot be decoded; the message goes into the report. An
// empty message marks a failure that was reported under its own code.
struct PictureFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};
const char* const ALREADY_REPORTED = "";
// The picture budget would be exceeded.
struct OverBudget {};

// Tells which stream the offset of an entry refers to. None means there is nothing to read, and
// decodePictures reports such an entry as missing.
enum class Source { None, Drawing, Delay };

struct StoreEntry {
  Source source = Source::None;
  std::size_t offset = 0;  // of the picture record's header
  // Used to name the picture's type when the type of the record itself has no name here. Zero
  // marks an unused slot.
  std::uint8_t storeType = 0;
  std::optional<std::string> name;
  bool missing = false;
};

// Changes ASCII letters only and doesn't depend on the locale; other bytes pass through.
std::string upper(std::string text) {
  for (char& c : text)
    c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return text;
}

const char* storeTypeName(std::uint8_t type) {
  switch (type) {
    case 2:
      return "emf";
    case 3:
      return "wmf";
    case 4:
      return "pict";
    case 5:
    case 18:
      return "jpeg";
    case 6:
      return "png";
    case 7:
      return "dib";
    case 17:
      return "tiff";
    default:
      return "";
  }
}

// These names also become part of the report codes, such as image.emf.converted, so renaming one
// changes the codes. An empty result lets decodePictures fall back to storeTypeName.
const char* recordTypeName(std::uint16_t type) {
  switch (type) {
    case 0xF01A:
      return "emf";
    case 0xF01B:
      return "wmf";
    case 0xF01C:
      return "pict";
    case 0xF01D:
    case 0xF02A:
      return "jpeg";
    case 0xF01E:
      return "png";
    case 0xF01F:
      return "dib";
    case 0xF029:
      return "tiff";
    default:
      return "";
  }
}

// A picture record header at `pos` whose body fits.
bool blipAt(Bytes bytes, std::size_t pos) {
  // The position is compared first because the subtraction is unsigned and would wrap for a
  // position past the end. The length check below likewise compares against what remains, so a
  // huge length cannot overflow a sum.
  if (pos > bytes.size() || bytes.size() - pos < ESCHER_HEADER_SIZE) return false;
  if (!isBlipType(u16At(bytes, pos + 2))) return false;
  return u32At(bytes, pos + 4) <= bytes.size() - pos - ESCHER_HEADER_SIZE;
}

// Lists the store's children in order. Picture ids are positions in this list, so an unusable
// child still gets an entry; skipping it would shift the ids of all later pictures.
std::vector<StoreEntry> readStore(Bytes drawing, Bytes delay, bool& corrupt) {
  std::vector<StoreEntry> entries;
  const EscherRecordTree tree = readEscherRecords(drawing, true);
  const EscherRecord* store = nullptr;
  for (const EscherRecord& record : tree.records) {
    if (record.type == static_cast<std::uint16_t>(EscherType::DggContainer))
      store = record.child(EscherType::BStoreContainer);
    if (store != nullptr) break;
  }
  if (store == nullptr) return entries;
  for (const EscherRecord& child : store->children) {
    if (entries.size() >= PICTURE_STORE_MAX_ENTRIES) break;
    StoreEntry entry;
    if (isBlipType(child.type)) {
      entry.source = Source::Drawing;
      entry.offset = child.offset;
    } else if (child.type == static_cast<std::uint16_t>(EscherType::Bse)) {
      const Bytes body = drawing.subspan(child.bodyOffset, child.length);
      if (body.size() < BSE_MIN_LENGTH) {
        // An entry too short for its fixed part invalidates the whole store: the list comes back
        // empty and the caller reports the damage once.
        corrupt = true;
        return {};
      }
      entry.storeType = body[0];
      const std::uint32_t size = u32At(body, 20);
      const std::uint32_t delayOffset = u32At(body, 28);
      const std::size_t nameLength = body[33];
      // The length is in bytes, and a name that would run past the entry is ignored. The loop
      // takes whole 16-bit units and stops at a zero, so a length of 9 gives at most four
      // characters.
      if (nameLength > 0 && nameLength <= body.size() - BSE_MIN_LENGTH) {
        std::u16string name;
        for (std::size_t i = 0; i + 1 < nameLength; i += 2) {
          const auto unit = static_cast<char16_t>(u16At(body, BSE_MIN_LENGTH + i));
          if (unit == 0) break;
          name.push_back(unit);
        }
        if (!name.empty()) entry.name = model::unicode::utf16ToUtf8(name);
      }
      const std::size_t after = child.bodyOffset + BSE_MIN_LENGTH + nameLength;
      // An embedded record takes precedence over one in the delay stream. The view is cut at the
      // end of the entry, so a record that would reach into the next entry is refused.
      if (after + ESCHER_HEADER_SIZE <= child.bodyOffset + child.length &&
          blipAt(drawing.first(child.bodyOffset + child.length), after)) {
        entry.source = Source::Drawing;
        entry.offset = after;
      } else if (entry.storeType == 0 || size == 0) {
        entry.source = Source::None;
      } else if (blipAt(delay, delayOffset)) {
        entry.source = Source::Delay;
        entry.offset = delayOffset;
      } else {
        entry.missing = true;
      }
    } else {
      entry.missing = true;
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

void charge(PictureStoreBudget& budget, std::uint64_t bytes) {
  // The comparison comes first because the budget is unsigned and would wrap. When it throws, the
  // budget has not been touched.
  if (bytes > budget.bytes) throw OverBudget{};
  budget.bytes -= bytes;
}

// Inflates in small slices, paying for each one before it is stored, so the output never grows
// beyond `cap` or the remaining budget. The zlib state is released by hand on the way out,
// including before each throw inside the loop.
std::vector<std::uint8_t> inflateData(Bytes data, std::uint64_t cap, PictureStoreBudget& budget) {
  z_stream stream{};
  // A zlib header (deflate method, check bits) or a raw deflate stream.
  const bool wrapped =
      data.size() >= 2 && (data[0] & 0x0F) == 8 && ((data[0] << 8) | data[1]) % 31 == 0;
  if (inflateInit2(&stream, wrapped ? 15 : -15) != Z_OK)
    throw PictureFailure("compressed data is corrupt");
  std::vector<std::uint8_t> out;
  std::uint8_t slice[INFLATE_SLICE];
  std::size_t consumed = 0;
  int status = Z_OK;
  while (status != Z_STREAM_END && out.size() < cap) {
    const std::size_t inputSlice = std::min<std::size_t>(data.size() - consumed, INFLATE_SLICE);
    stream.next_in = const_cast<Bytef*>(data.data() + consumed);
    stream.avail_in = static_cast<uInt>(inputSlice);
    stream.next_out = slice;
    stream.avail_out = INFLATE_SLICE;
    status = inflate(&stream, Z_NO_FLUSH);
    // Counts only the input zlib took; what it left is offered again in the next round.
    consumed += inputSlice - stream.avail_in;
    const std::size_t produced = INFLATE_SLICE - stream.avail_out;
    if (status != Z_OK && status != Z_STREAM_END && !(status == Z_BUF_ERROR && produced > 0)) {
      inflateEnd(&stream);
      throw PictureFailure("compressed data is corrupt");
    }
    // The last slice is cut at the cap. With a cap of 10000, a full first slice keeps 8192 bytes
    // and the second at most 1808, which ends the loop.
    const std::size_t keep =
        static_cast<std::size_t>(std::min<std::uint64_t>(produced, cap - out.size()));
    try {
      charge(budget, keep);
    } catch (const OverBudget&) {
      inflateEnd(&stream);
      throw;
    }
    out.insert(out.end(), slice, slice + keep);
    if (produced == 0 && inputSlice == 0) break;  // input used up
    // A round that neither takes input nor gives output would repeat unchanged for ever, so it
    // counts as corrupt data.
    if (produced == 0 && stream.avail_in == inputSlice && status != Z_STREAM_END) {
      inflateEnd(&stream);
      throw PictureFailure("compressed data is corrupt");
    }
  }
  inflateEnd(&stream);
  return out;
}

std::uint32_t pixelsFromPoints(double points) {
  // Converts points at 72 to the inch into pixels at 96 to the inch, so 72 becomes 96. Sizes that
  // are not finite or round below 1 become 1, and the upper limit is applied before the cast.
  const double px = std::round(points * 4 / 3);
  if (!std::isfinite(px) || px < 1) return 1;
  return px > 1e6 ? 1000000u : static_cast<std::uint32_t>(px);
}

// Width × height from a DIB header (the 12-byte core header or a larger
// info header; a negative height marks top-down rows).
std::uint64_t dibPixels(std::span<const std::uint8_t> bmi) {
  if (u32At(bmi, 0) == 12) return std::uint64_t{u16At(bmi, 4)} * u16At(bmi, 6);
  // Held in 64 bits so that the lowest 32-bit value can be negated without overflow.
  const std::int64_t width = escher::i32At(bmi, 4);
  const std::int64_t height = escher::i32At(bmi, 8);
  return static_cast<std::uint64_t>(width < 0 ? -width : width) *
         static_cast<std::uint64_t>(height < 0 ? -height : height);
}

// Decodes one picture at a time into the DecodedPicture it is given, or throws. It keeps
// references to the report and the budget, which must outlive it, and holds nothing else between
// pictures.
class PictureDecoderRun {
 public:
  PictureDecoderRun(ImportReportBuilder& report, PictureStoreBudget& budget)
      : report_(report), budget_(budget) {}

  void metafile(Bytes data, const std::string& type, DecodedPicture& picture) {
    if (type == "pict") {
      report_.add(ReportSeverity::Dropped, "image.pict.unsupported",
                  "Macintosh PICT pictures are not supported.");
      throw PictureFailure(ALREADY_REPORTED);
    }
    if (data.size() < METAFILE_HEADER_SIZE) throw PictureFailure("metafile header is truncated");
    const std::uint32_t uncompressed = u32At(data, 0);
    const std::array<double, 4> bounds = {
        static_cast<double>(escher::i32At(data, 4)), static_cast<double>(escher::i32At(data, 8)),
        static_cast<double>(escher::i32At(data, 12)), static_cast<double>(escher::i32At(data, 16))};
    // Sizes are stored in EMU, 12,700 to a point: 914400 gives 72 points.
    const double widthPt = escher::i32At(data, 20) / 12700.0;
    const double heightPt = escher::i32At(data, 24) / 12700.0;
    const std::uint32_t stored = u32At(data, 28);
    const std::uint8_t compression = data[32];
    // Tested before anything is inflated. The same number then serves as the cap for inflateData,
    // so a stream that holds more than it declares is cut there.
    if (uncompressed > METAFILE_MAX_BYTES) throw PictureFailure("metafile is too large");
    const Bytes rest = data.subspan(METAFILE_HEADER_SIZE);
    // The stored size is only an upper limit; when fewer bytes are present, those that are there
    // are used.
    const Bytes payload = rest.first(std::min<std::size_t>(rest.size(), stored));
    std::vector<std::uint8_t> bytes;
    // Code 0 means deflate and 254 means stored as is. Other codes are refused, because the
    // payload could not be interpreted.
    if (compression == 0) {
      bytes =
          inflateData(payload, std::min<std::uint64_t>(uncompressed, METAFILE_MAX_BYTES), budget_);
    } else if (compression == 254) {
      charge(budget_, payload.size());
      bytes.assign(payload.begin(), payload.end());
    } else {
      throw PictureFailure("unknown compression " + std::to_string(compression));
    }
    MetafileConversion conversion;
    try {
      if (type == "emf") {
        EmfOptions options;
        options.budget = &budget_.metafile;
        conversion = convertEmf(bytes, options);
      } else {
        WmfOptions options;
        options.budget = &budget_.metafile;
        // The size and the bounds from the header are passed on only if they describe a real area.
        // Otherwise the options keep their defaults.
        if (widthPt > 0 && heightPt > 0) {
          options.widthPt = widthPt;
          options.heightPt = heightPt;
        }
        if (bounds[2] > bounds[0] && bounds[3] > bounds[1]) options.bounds = bounds;
        conversion = convertWmf(bytes, options);
      }
    } catch (const MetafileError& error) {
      // Rewrapped so that the loop in decodePictures treats it as the failure of this one picture;
      // a MetafileError would not be caught there.
      throw PictureFailure(error.what());
    }
    const std::string upperType = upper(type);
    report_.add(ReportSeverity::Info, "image." + type + ".converted",
                upperType + " pictures were converted to SVG.");
    if (conversion.elements == 0)
      report_.add(ReportSeverity::Approx, "image." + type + ".empty",
                  "Some " + upperType +
                      " pictures contain nothing that could be converted (for example EMF+-only "
                      "drawings) and will appear blank.");
    if (conversion.unsupported > 0) {
      std::string names;
      // Names at most five operations, which keeps the message short for pictures with many
      // unsupported ones.
      for (std::size_t i = 0; i < conversion.unsupportedTypes.size() && i < 5; ++i) {
        if (i > 0) names += ", ";
        names += conversion.unsupportedTypes[i];
      }
      report_.add(ReportSeverity::Approx, "image." + type + ".partial",
                  "Some " + upperType + " drawing operations are not supported and were skipped (" +
                      names + ").");
    }
    // The SVG is paid for in addition to the metafile bytes charged earlier, so a converted
    // metafile costs the budget both.
    charge(budget_, conversion.svg.size());
    picture.mime = "image/svg+xml";
    picture.bytes.assign(conversion.svg.begin(), conversion.svg.end());
    picture.pixelWidth = pixelsFromPoints(conversion.widthPt);
    picture.pixelHeight = pixelsFromPoints(conversion.heightPt);
  }

  void bitmap(Bytes data, const std::string& type, DecodedPicture& picture) {
    if (type == "dib") {
      const auto split = splitDib(data);
      if (!split) throw PictureFailure("unsupported bitmap");
      // The pixels are paid for from the header before they are decoded; a
      // JPEG or PNG inside pays for its bytes instead.
      const std::uint32_t compression = split->bmi.size() >= 20 ? u32At(split->bmi, 16) : 0;
      const bool wrapped = compression == 4 || compression == 5;
      // Four bytes for each pixel: a bitmap of 1000 by 500 costs 2,000,000 bytes of budget,
      // whatever its stored colour depth.
      if (!wrapped) charge(budget_, dibPixels(split->bmi) * 4);
      std::optional<DecodedDib> dib = decodeDib(split->bmi, split->bits);
      if (!dib) throw PictureFailure("unsupported bitmap");
      if (!dib->passthroughMime.empty()) {
        charge(budget_, dib->passthrough.size());
        // The size has to be read before the next lines move the bytes out. If the data isn't
        // recognised, the picture is kept and its pixel size is left unset.
        const auto sniffed = sniffImage(dib->passthrough);
        picture.mime = dib->passthroughMime;
        picture.bytes = std::move(dib->passthrough);
        if (sniffed) {
          picture.pixelWidth = sniffed->pixelWidth;
          picture.pixelHeight = sniffed->pixelHeight;
        }
        return;
      }
      picture.mime = "image/png";
      picture.bytes = encodePng(dib->img);
      picture.pixelWidth = dib->img.width;
      picture.pixelHeight = dib->img.height;
      report_.add(ReportSeverity::Info, "image.dib.converted",
                  "Bitmap (DIB) pictures were converted to PNG.");
      return;
    }
    // From here on the bytes decide the format, and the type named by the record is not consulted.
    // PNG and JPEG are copied unchanged, and other recognised formats are converted to PNG.
    const auto sniffed = sniffImage(data);
    if (!sniffed) throw PictureFailure("unrecognised image data");
    picture.pixelWidth = sniffed->pixelWidth;
    picture.pixelHeight = sniffed->pixelHeight;
    if (sniffed->mime == "image/png" || sniffed->mime == "image/jpeg") {
      charge(budget_, data.size());
      picture.mime = sniffed->mime;
      picture.bytes.assign(data.begin(), data.end());
      return;
    }
    // Paid for at four bytes per pixel before the conversion, so an oversized picture is refused
    // without being decoded.
    charge(budget_, std::uint64_t{sniffed->pixelWidth} * sniffed->pixelHeight * 4);
    const std::string kind = sniffed->mime.substr(sniffed->mime.find('/') + 1);
    EmbeddablePicture embeddable = toEmbeddable(data, sniffed->mime);
    // A warning counts as a failure even if some output exists. It is reported here under its own
    // code, and the empty message keeps decodePictures from reporting it a second time.
    if (embeddable.warning || embeddable.mime != "image/png") {
      report_.add(ReportSeverity::Dropped, "image." + kind + ".decode",
                  "A " + upper(kind) + " picture could not be converted" +
                      (embeddable.warning ? ": " + *embeddable.warning : std::string(".")));
      throw PictureFailure(ALREADY_REPORTED);
    }
    report_.add(ReportSeverity::Info, "image." + kind + ".converted",
                upper(kind) + " pictures were converted to PNG.");
    picture.mime = "image/png";
    picture.bytes = std::move(embeddable.bytes);
  }

 private:
  ImportReportBuilder& report_;
  PictureStoreBudget& budget_;
};

}  // namespace

// Returns only the pictures that could be decoded, so a caller has to expect ids to be absent. Ids
// come from an ordered set: each is decoded once, and lower ids draw on the budget first.
std::map<std::uint32_t, DecodedPicture> decodePictures(Bytes drawingBytes, Bytes delayBytes,
                                                       ImportReportBuilder& report,
                                                       const std::set<std::uint32_t>& usedImageIds,
                                                       PictureStoreBudget& budget) {
  std::map<std::uint32_t, DecodedPicture> pictures;
  bool corrupt = false;
  const std::vector<StoreEntry> entries = readStore(drawingBytes, delayBytes, corrupt);
  if (corrupt) {
    report.add(ReportSeverity::Dropped, "image.store.corrupt",
               "The picture store is damaged; pictures could not be read.");
    return pictures;
  }
  PictureDecoderRun run(report, budget);
  for (std::uint32_t id : usedImageIds) {
    // The order of the tests matters: ids start at 1, so zero has to be ruled out before id - 1 is
    // used as an index.
    if (id == 0 || id > entries.size() || entries[id - 1].source == Source::None) {
      report.add(ReportSeverity::Dropped, "image.missing",
                 "A picture\u2019s data is missing from the file.");
      continue;
    }
    const StoreEntry& entry = entries[id - 1];
    const Bytes stream = entry.source == Source::Delay ? delayBytes : drawingBytes;
    const std::uint16_t verInst = u16At(stream, entry.offset);
    const std::uint16_t recordType = u16At(stream, entry.offset + 2);
    const Bytes body =
        stream.subspan(entry.offset + ESCHER_HEADER_SIZE, u32At(stream, entry.offset + 4));
    std::string type = recordTypeName(recordType);
    if (type.empty()) type = storeTypeName(entry.storeType);
    // The lowest bit of the record's instance number, just above the four version bits, says
    // whether one or two 16-byte identifiers come before the data. 0x46A0 means 16 bytes and
    // 0x46B0 means 32.
    const std::size_t identifiers = ((verInst >> 4) & 1) != 0 ? 32 : 16;

    // What a failed picture took is given back: its bytes are dropped.
    const std::uint64_t budgetBefore = budget.bytes;
    DecodedPicture picture;
    picture.id = std::to_string(id);
    picture.sourceType = type;
    picture.name = entry.name;
    try {
      if (type.empty()) throw PictureFailure("unknown picture type");
      if (body.size() < identifiers) throw PictureFailure("picture record is truncated");
      const Bytes data = body.subspan(identifiers);
      if (type == "emf" || type == "wmf" || type == "pict") {
        run.metafile(data, type, picture);
      } else {
        // Bitmaps have one more byte between the identifiers and the image. The test has to come
        // first, because skipping a byte of an empty span is not allowed.
        if (data.empty()) throw PictureFailure("picture record is truncated");
        run.bitmap(data.subspan(1), type, picture);
      }
      pictures.emplace(id, std::move(picture));
    } catch (const OverBudget&) {
      // The loop goes on after this, so a smaller picture later in the set may still fit in the
      // budget.
      budget.bytes = budgetBefore;
      report.add(ReportSeverity::Dropped, "image.budget",
                 "Some pictures were skipped because the pictures in this file are too large in "
                 "total.");
    } catch (const PictureFailure& failure) {
      budget.bytes = budgetBefore;
      const std::string message = failure.what();
      // An empty message means the decoder already reported this failure under a more specific
      // code.
      if (message.empty()) continue;
      const std::string name = type.empty() ? std::string("unknown") : type;
      report.add(ReportSeverity::Dropped, "image." + name + ".decode",
                 "A " + upper(name) + " picture could not be decoded" + " (" + message + ").");
    }
  }
  return pictures;
}

}  // namespace brisle::import
