/*
 * Reads ZIP archives from a byte span and writes new ones into a byte vector, with libzip doing
 * the parsing and compression. The reader's constructor opens the archive and records each
 * directory entry in entries_; read() then takes one of those records and relies on its index and
 * declared size. Writing goes through a libzip memory source, which is read back after the archive
 * is closed and then has its headers patched. Failures to open, read or write surface as ZipError.
 */
#include "zip_archive.h"

#include <zip.h>

#include <cstring>
#include <memory>

namespace brisle::model::archive {

namespace {

struct SourceCloser {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using SourcePtr = std::unique_ptr<zip_source_t, SourceCloser>;

struct FileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// The end-of-central-directory record is 22 bytes plus a comment of at most
// 65,535 bytes, so it starts within the last 65,557 bytes. libzip accepts an
// empty file as an empty archive; a publication file must have the record.
bool hasEndOfCentralDirectory(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t RECORD = 22, SEARCH = 65558;
  if (bytes.size() < RECORD) return false;
  std::size_t first = bytes.size() > SEARCH ? bytes.size() - SEARCH : 0;
  // Starting at size - 22 keeps at + 3 in range. The decrement inside the condition lets the
  // unsigned index reach 0 without wrapping in the body: a 22-byte input tests position 0 alone.
  for (std::size_t at = bytes.size() - RECORD + 1; at-- > first;) {
    if (bytes[at] == 'P' && bytes[at + 1] == 'K' && bytes[at + 2] == 5 && bytes[at + 3] == 6) {
      return true;
    }
  }
  return false;
}

}  // namespace

ArchiveReader::ArchiveReader(std::span<const std::uint8_t> bytes) {
  if (!hasEndOfCentralDirectory(bytes)) throw ZipError("no end of central directory");
  zip_error_t error;
  zip_error_init(&error);
  // The source borrows the caller's bytes; they outlive the reader.
  SourcePtr source(zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error));
  zip_error_fini(&error);
  if (!source) throw ZipError("cannot create a ZIP source");
  zip_error_init(&error);
  // If opening fails, the source still belongs to SourcePtr. If it succeeds, the archive takes it
  // over, so release() must follow or it would be freed twice.
  archive_ = zip_open_from_source(source.get(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  zip_error_fini(&error);
  if (!archive_) throw ZipError("not a ZIP archive");
  source.release();  // owned by the archive now

  zip_int64_t count = zip_get_num_entries(archive_, 0);
  if (count < 0) throw ZipError("unreadable central directory");
  entries_.reserve(static_cast<std::size_t>(count));
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    // ZIP_FL_ENC_RAW yields the name bytes as stored, without character set conversion.
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &stat) != 0) {
      throw ZipError("unreadable directory entry");
    }
    EntryInfo info;
    info.name = (stat.valid & ZIP_STAT_NAME) && stat.name ? stat.name : "";
    info.index = static_cast<std::uint64_t>(i);
    info.uncompressedSize = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
    // An unknown method must not default to 0, which is ZIP_CM_STORE; 0xFFFF makes read() refuse
    // the entry.
    info.method = (stat.valid & ZIP_STAT_COMP_METHOD) ? stat.comp_method : 0xFFFF;
    info.encrypted = (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != 0;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive_, static_cast<zip_uint64_t>(i), 0, &system,
                                         &attributes) == 0 &&
        system == ZIP_OPSYS_UNIX) {
      constexpr zip_uint32_t FILE_TYPE = 0170000;
      constexpr zip_uint32_t SYMBOLIC_LINK = 0120000;
      // For entries made on Unix, the upper 16 bits hold the file mode. A mode of 0120777 masks to
      // 0120000, a link; a regular file's 0100644 masks to 0100000.
      info.symlink = ((attributes >> 16) & FILE_TYPE) == SYMBOLIC_LINK;
    }
    entries_.push_back(std::move(info));
  }
}

ArchiveReader::~ArchiveReader() {
  if (archive_) zip_discard(archive_);
}

// The entry must come from this reader's entries(), since its index is passed straight to libzip.
Bytes ArchiveReader::read(const EntryInfo& entry) const {
  if (entry.encrypted || (entry.method != ZIP_CM_STORE && entry.method != ZIP_CM_DEFLATE)) {
    throw ZipError("unsupported compression method");
  }
  std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive_, entry.index, 0));
  if (!file) throw ZipError("cannot open entry");
  Bytes data(static_cast<std::size_t>(entry.uncompressedSize));
  std::size_t filled = 0;
  // zip_fread may return fewer bytes than asked, so the loop continues until the declared size is
  // filled. For a declared size of 0 it is skipped, and the extra read below still checks that the
  // entry is empty.
  while (filled < data.size()) {
    zip_int64_t got = zip_fread(file.get(), data.data() + filled, data.size() - filled);
    if (got < 0) throw ZipError("corrupt entry data");
    if (got == 0) throw ZipError("entry shorter than declared");
    filled += static_cast<std::size_t>(got);
  }
  // One more byte must not exist; reading to the end also checks the CRC.
  std::uint8_t extra;
  zip_int64_t more = zip_fread(file.get(), &extra, 1);
  if (more != 0) throw ZipError(more < 0 ? "corrupt entry data" : "entry longer than declared");
  return data;
}

namespace {

// Reads a little-endian number of up to four bytes, last byte first: 14 00 in hex gives 20. The
// caller checks that at + width is within the bytes.
std::uint32_t readLe(const Bytes& bytes, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i)
    value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

// libzip records version 1.0 as needed to extract stored entries; the file
// format asks for 2.0 on every entry, so the field is set in both headers of
// each entry of the archive just written.
void setVersionNeeded(Bytes& archive, std::uint16_t version) {
  constexpr std::size_t EOCD_SIZE = 22, CENTRAL_SIZE = 46, LOCAL_SIZE = 30;
  if (archive.size() < EOCD_SIZE) return;
  std::size_t eocd = archive.size() - EOCD_SIZE;  // written without a comment
  if (readLe(archive, eocd, 4) != 0x06054b50) return;
  std::size_t count = readLe(archive, eocd + 10, 2);
  std::size_t at = readLe(archive, eocd + 16, 4);
  // The bound keeps every fixed central header field read below in front of the end record.
  for (std::size_t i = 0; i < count && at + CENTRAL_SIZE <= eocd; ++i) {
    if (readLe(archive, at, 4) != 0x02014b50) return;
    std::size_t local = readLe(archive, at + 42, 4);
    archive[at + 6] = static_cast<std::uint8_t>(version);
    archive[at + 7] = static_cast<std::uint8_t>(version >> 8);
    if (local + LOCAL_SIZE <= archive.size() && readLe(archive, local, 4) == 0x04034b50) {
      archive[local + 4] = static_cast<std::uint8_t>(version);
      archive[local + 5] = static_cast<std::uint8_t>(version >> 8);
    }
    // Name, extra field and comment follow the fixed 46 bytes, so an 8-byte name with neither of
    // the others moves on by 54.
    at += CENTRAL_SIZE + readLe(archive, at + 28, 2) + readLe(archive, at + 30, 2) +
          readLe(archive, at + 32, 2);
  }
}

}  // namespace

Bytes writeArchive(const std::vector<NewEntry>& entries, std::time_t modified) {
  zip_error_t error;
  zip_error_init(&error);
  SourcePtr target(zip_source_buffer_create(nullptr, 0, 0, &error));
  zip_error_fini(&error);
  if (!target) throw ZipError("cannot create the archive buffer");
  zip_error_init(&error);
  zip_t* archive = zip_open_from_source(target.get(), ZIP_TRUNCATE, &error);
  zip_error_fini(&error);
  if (!archive) throw ZipError("cannot create the archive");
  // Closing the archive would free the buffer; keep it to read the bytes.
  zip_source_keep(target.get());

  // Discarding drops the archive's reference to the buffer without writing; target drops its own
  // when the exception unwinds.
  auto fail = [&](const char* what) {
    zip_discard(archive);
    throw ZipError(what);
  };
  for (const auto& entry : entries) {
    // Static, so that an entry without data still refers to a vector that outlives the loop
    // iteration.
    static const Bytes EMPTY;
    const Bytes& data = entry.data ? *entry.data : EMPTY;
    // The final 0 leaves ownership of the bytes with the entry. libzip reads them only in
    // zip_close, so the entries must stay alive and unchanged until then.
    zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
    if (!source) fail("cannot add an entry");
    // Without an overwrite flag, a name that is already in the archive makes this fail. On success
    // the archive owns the source; on failure it must be freed here.
    zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_GUESS);
    if (index < 0) {
      zip_source_free(source);
      fail("cannot add an entry");
    }
    auto at = static_cast<zip_uint64_t>(index);
    bool stored = entry.compression == Compression::Store;
    // Marking entries as DOS with zero attributes means no Unix mode is written, so ArchiveReader
    // reports symlink as false for them.
    if (zip_set_file_compression(archive, at, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 stored ? 0 : 6) != 0 ||
        zip_file_set_mtime(archive, at, modified, 0) != 0 ||
        zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_DOS, 0) != 0) {
      fail("cannot set entry attributes");
    }
  }
  // This is where the data is compressed and written. A failed close leaves the archive open, so
  // discarding it in fail is still required.
  if (zip_close(archive) != 0) fail("cannot finish the archive");

  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_source_stat(target.get(), &stat) != 0 || zip_source_open(target.get()) != 0) {
    throw ZipError("cannot read the archive back");
  }
  Bytes out(static_cast<std::size_t>(stat.size));
  zip_int64_t got = zip_source_read(target.get(), out.data(), out.size());
  zip_source_close(target.get());
  if (got < 0 || static_cast<std::size_t>(got) != out.size()) {
    throw ZipError("cannot read the archive back");
  }
  // 20 encodes version 2.0, stored as the bytes 14 00 in hex.
  setVersionNeeded(out, 20);
  return out;
}

}  // namespace brisle::model::archive
