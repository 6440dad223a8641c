// Feeds arbitrary bytes to the Word reader in two ways. Input that starts
// like a ZIP archive goes to docxToParagraphs as it is, which exercises the
// package and its limits; mutations of real archives seldom survive the
// CRC, so any other input is split at zero bytes into the document,
// styles, numbering and relationship parts of a fresh, uncompressed
// package, which exercises the body walk. The reader must never fail, and
// its paragraphs must be records a story can hold. Packages with more than a
// few megabytes of XML are skipped to keep every run short.

#include <zip.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/import/docx/docx.h"
#include "brisle/model/text.h"

namespace {

const char* const PART_NAMES[] = {"word/document.xml", "word/styles.xml", "word/numbering.xml",
                                  "word/_rels/document.xml.rels"};

std::vector<std::uint8_t> storedPackage(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (parts.size() < std::size(PART_NAMES)) {
    const std::size_t zero = text.find('\0', start);
    parts.emplace_back(text.substr(start, zero == std::string_view::npos ? zero : zero - start));
    if (zero == std::string_view::npos) break;
    start = zero + 1;
  }
  std::vector<std::uint8_t> bytes;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_error_fini(&error);
  if (!target) return bytes;
  zip_source_keep(target);
  zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, nullptr);
  if (archive) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      zip_source_t* source = zip_source_buffer(archive, parts[i].data(), parts[i].size(), 0);
      const zip_int64_t index =
          source ? zip_file_add(archive, PART_NAMES[i], source, ZIP_FL_ENC_UTF_8) : -1;
      if (index < 0) {
        zip_source_free(source);
        continue;
      }
      zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(archive) != 0) zip_discard(archive);
  }
  if (zip_source_open(target) == 0) {
    zip_source_seek(target, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(target);
    zip_source_seek(target, 0, SEEK_SET);
    if (size > 0) {
      bytes.resize(static_cast<std::size_t>(size));
      if (zip_source_read(target, bytes.data(), bytes.size()) != size) bytes.clear();
    }
    zip_source_close(target);
  }
  zip_source_free(target);
  return bytes;
}

// Archives that declare more XML than this are left out. A real package of
// 15 MB of XML (Apache POI's bug 65649 sample) takes a minute under the
// sanitizers, all of it in linear reading, so such inputs would only slow
// the search; the reader's limits on large packages have tests of their own.
constexpr zip_uint64_t MAX_FUZZED_XML_BYTES = 4 << 20;

bool declaresTooMuchXml(const std::uint8_t* data, std::size_t size) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
  zip_error_fini(&error);
  if (!source) return false;
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, nullptr);
  if (!archive) {
    zip_source_free(source);
    return false;
  }
  zip_uint64_t total = 0;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count && total <= MAX_FUZZED_XML_BYTES; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) == 0 &&
        (stat.valid & ZIP_STAT_SIZE))
      total += std::min<zip_uint64_t>(stat.size, MAX_FUZZED_XML_BYTES + 1);
  }
  zip_discard(archive);
  return total > MAX_FUZZED_XML_BYTES;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brisle;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const bool archive = text.starts_with("PK");
  if (archive && declaresTooMuchXml(data, size)) return 0;
  std::vector<std::uint8_t> package;
  if (!archive) package = storedPackage(text);
  const import::TextConversion conversion =
      archive ? import::docxToParagraphs({data, size}) : import::docxToParagraphs(package);
  if (conversion.paragraphs.empty() && conversion.warnings.size() != 1) __builtin_trap();
  for (const model::Value& paragraph : conversion.paragraphs) {
    if (paragraph["runs"].empty()) __builtin_trap();
    if (model::paragraphText(paragraph).find_first_of("\n\r") != std::string::npos)
      __builtin_trap();
  }
  return 0;
}
