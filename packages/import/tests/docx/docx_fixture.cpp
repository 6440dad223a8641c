/*
 * Assembles ZIP and Word archives in memory and turns conversion results into plain strings for
 * the tests. XML fragments are wrapped in their root elements by buildDocx, packed by buildZip and
 * passed to the converter by convertBody; paragraphTexts then reduces the outcome to comparable
 * text. A finished archive can be patched in place with setDeclaredSize between building and
 * converting. Failures in the helpers throw, so a broken fixture does not look like a refused
 * document.
 */
#include "docx_fixture.h"

#include <zip.h>

#include <cstring>
#include <stdexcept>

#include "brisle/model/text.h"

namespace brisle::import::testing {
namespace {

constexpr std::string_view NAMESPACES =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";

// Assembles little-endian bytes starting from the highest, so 50 4B read with width 2 gives
// 0x4B50. The width must not exceed 4, and at() throws when the range runs past the end.
std::uint32_t readLe(const Bytes& bytes, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i)
    value = (value << 8) | bytes.at(at + static_cast<std::size_t>(i));
  return value;
}

void writeLe32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

Bytes buildZip(const std::vector<ZipPart>& parts) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_error_fini(&error);
  if (!target) throw std::runtime_error("zip source");
  // The archive takes over one reference to the source and drops it on closing. This extra
  // reference keeps the written bytes readable afterwards and is released by zip_source_free
  // below.
  zip_source_keep(target);
  zip_error_init(&error);
  zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
  zip_error_fini(&error);
  if (!archive) throw std::runtime_error("zip open");
  for (const ZipPart& part : parts) {
    // The final 0 leaves the buffer with the caller, and libzip reads it when the archive is
    // closed. The parts must therefore stay alive and unchanged until zip_close returns.
    zip_source_t* source = zip_source_buffer(archive, part.content.data(), part.content.size(), 0);
    if (!source || zip_file_add(archive, part.name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0)
      throw std::runtime_error("zip add");
  }
  if (zip_close(archive) != 0) throw std::runtime_error("zip close");
  Bytes bytes;
  if (zip_source_open(target) == 0) {
    zip_source_seek(target, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(target);
    zip_source_seek(target, 0, SEEK_SET);
    bytes.resize(static_cast<std::size_t>(size));
    zip_source_read(target, bytes.data(), bytes.size());
    zip_source_close(target);
  }
  zip_source_free(target);
  return bytes;
}

Bytes buildDocx(std::string_view bodyXml, const DocxParts& parts) {
  std::vector<ZipPart> zipParts;
  zipParts.push_back({"[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>"});
  zipParts.push_back(
      {"word/document.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document " +
                                std::string(NAMESPACES) + "><w:body>" + std::string(bodyXml) +
                                "</w:body></w:document>"});
  // An empty string leaves the whole part out of the archive, which is how a test gets a document
  // without styles.
  if (!parts.styles.empty()) {
    zipParts.push_back({"word/styles.xml", "<w:styles " + std::string(NAMESPACES) + ">" +
                                               parts.styles + "</w:styles>"});
  }
  if (!parts.numbering.empty()) {
    zipParts.push_back({"word/numbering.xml", "<w:numbering " + std::string(NAMESPACES) + ">" +
                                                  parts.numbering + "</w:numbering>"});
  }
  if (!parts.relationships.empty()) {
    zipParts.push_back({"word/_rels/document.xml.rels",
                        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                        "relationships\">" +
                            parts.relationships + "</Relationships>"});
  }
  return buildZip(zipParts);
}

void setDeclaredSize(Bytes& zip, std::string_view partName, std::uint32_t size) {
  constexpr std::uint32_t CENTRAL = 0x02014b50, LOCAL = 0x04034b50;
  // The bound keeps the 46 fixed bytes of a central directory header readable. The signature may
  // also turn up by chance in packed data, so the name has to match as well before anything is
  // changed.
  for (std::size_t at = 0; at + 46 <= zip.size(); ++at) {
    if (readLe(zip, at, 4) != CENTRAL) continue;
    const std::size_t nameLength = readLe(zip, at + 28, 2);
    if (at + 46 + nameLength > zip.size()) continue;
    const std::string name(reinterpret_cast<const char*>(zip.data() + at + 46), nameLength);
    if (name != partName) continue;
    writeLe32(zip, at + 24, size);
    // The central header stores the offset of the part's local header at byte 42. Both copies of
    // the size are changed so that they agree with each other and disagree with the data alone.
    const std::size_t local = readLe(zip, at + 42, 4);
    if (readLe(zip, local, 4) == LOCAL) writeLe32(zip, local + 22, size);
    return;
  }
  throw std::runtime_error("no such part");
}

TextConversion convertBody(std::string_view bodyXml, const DocxParts& parts) {
  return docxToParagraphs(buildDocx(bodyXml, parts));
}

std::vector<std::string> paragraphTexts(const TextConversion& conversion) {
  std::vector<std::string> texts;
  for (const model::Value& paragraph : conversion.paragraphs)
    texts.push_back(model::paragraphText(paragraph));
  return texts;
}

}  // namespace brisle::import::testing
