#include "docx/docx_package.h"

#include <zip.h>

#include "brisle/import/docx/docx.h"
#include "brisle/model/json.h"

namespace brisle::import::docx {
namespace {

struct SourceCloser {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};

struct FileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

zip_t* asArchive(void* archive) {
  return static_cast<zip_t*>(archive);
}

// Only these parts are ever read, so only their sizes count.
bool isWordXmlPart(std::string_view name) {
  return name.starts_with("word/") && (name.ends_with(".xml") || name.ends_with(".rels"));
}

[[noreturn]] void notAZip() {
  throw PackageError(std::string(WARNING_DOCX_NOT_ZIP));
}

}  // namespace

void DocxPackage::ArchiveCloser::operator()(void* archive) const {
  zip_discard(asArchive(archive));
}

DocxPackage::DocxPackage(ByteView bytes) {
  // libzip takes an empty buffer for an empty archive; a document is not.
  if (bytes.empty()) notAZip();
  zip_error_t error;
  zip_error_init(&error);
  std::unique_ptr<zip_source_t, SourceCloser> source(
      zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error));
  zip_error_fini(&error);
  if (!source) notAZip();
  zip_error_init(&error);
  zip_t* archive = zip_open_from_source(source.get(), ZIP_RDONLY, &error);
  zip_error_fini(&error);
  if (!archive) notAZip();
  source.release();  // the archive owns it now
  archive_.reset(archive);

  const zip_int64_t count = zip_get_num_entries(archive, 0);
  if (count < 0) notAZip();
  std::uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &stat) != 0)
      notAZip();
    if (!(stat.valid & ZIP_STAT_NAME) || !stat.name || !isWordXmlPart(stat.name)) continue;
    if (!(stat.valid & ZIP_STAT_SIZE)) notAZip();
    // Compared one by one, so the running total cannot overflow.
    if (stat.size > DOCX_MAX_PART_BYTES || stat.size > DOCX_MAX_TOTAL_BYTES - total)
      throw PackageError(std::string(WARNING_DOCX_TOO_LARGE));
    total += stat.size;
    if (has(stat.name)) continue;  // a repeated name: the first entry counts
    parts_.push_back(Part{stat.name, static_cast<std::uint64_t>(i), stat.size});
  }
}

DocxPackage::~DocxPackage() = default;

bool DocxPackage::has(std::string_view partName) const {
  for (const Part& part : parts_) {
    if (part.name == partName) return true;
  }
  return false;
}

std::optional<std::string> DocxPackage::readText(std::string_view partName) const {
  const Part* found = nullptr;
  for (const Part& part : parts_) {
    if (part.name == partName) {
      found = &part;
      break;
    }
  }
  if (!found) return std::nullopt;
  std::unique_ptr<zip_file_t, FileCloser> file(
      zip_fopen_index(asArchive(archive_.get()), found->index, 0));
  if (!file) notAZip();
  // The size was checked against the limits when the package was opened.
  std::string data(static_cast<std::size_t>(found->size), '\0');
  std::size_t filled = 0;
  while (filled < data.size()) {
    const zip_int64_t got = zip_fread(file.get(), data.data() + filled, data.size() - filled);
    if (got <= 0) notAZip();
    filled += static_cast<std::size_t>(got);
  }
  // Data beyond the declared size mean the directory lies about the part;
  // reading to the end also checks the CRC.
  char extra;
  if (zip_fread(file.get(), &extra, 1) != 0) notAZip();
  return model::decodeUtf8Lossy(data);
}

}  // namespace brisle::import::docx
