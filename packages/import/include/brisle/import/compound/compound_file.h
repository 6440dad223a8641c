#pragma once

// Reading Compound File Binary containers: the small FAT file system of
// storages and streams that Publisher (and the older Office formats) keep
// inside one file.
//
// The container is read from bytes held in memory and never copied as a
// whole: sectors are views into the caller's bytes, which must outlive the
// CompoundFile. Opening validates the header, gathers the FAT through the
// DIFAT, reads the directory and walks the storage tree; streams are read
// only when asked for, and the mini stream with its mini FAT only when the
// first small stream is.
//
// Everything in the file is untrusted. Every sector number is checked
// against the file before it is read, every chain walk is bounded by the
// number of sectors it can need and stops at the first sector it meets
// twice, and the tree walk uses an explicit stack with a visited set, so no
// input can make the reader loop, recurse deeply or read outside the bytes.
// A failed open throws CfbError and leaves nothing behind; a stream whose
// data runs past the end of the file comes back short instead of failing.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace brisle::import {

inline constexpr std::string_view CFB_ERROR = "CfbError";

class CfbError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  std::string_view name() const noexcept { return CFB_ERROR; }
};

inline constexpr std::size_t CFB_MINIMUM_LENGTH = 512;
inline constexpr std::size_t CFB_MAX_DIRECTORY_ENTRIES = 100000;
inline constexpr std::size_t CFB_MAX_STORAGE_DEPTH = 16;
inline constexpr std::size_t CFB_MAX_PATH_LENGTH = 528;  // UTF-16 code units

enum class CompoundEntryType { Storage, Stream };

// "storage" or "stream".
std::string_view compoundEntryTypeName(CompoundEntryType type);

struct CompoundEntry {
  std::string path;  // UTF-8 names joined with "/", no leading "/"
  CompoundEntryType type = CompoundEntryType::Stream;
  std::uint64_t size = 0;  // 0 for storages
};

class CompoundFile {
 public:
  // Every storage and stream reached, sorted by path in UTF-16 code-unit
  // order.
  const std::vector<CompoundEntry>& entries() const { return entries_; }
  // Entries left out because their path was too long or they were nested
  // too deeply.
  std::size_t skipped() const { return skipped_; }

  // Whether a stream of that path exists (compared case-insensitively).
  bool hasStream(std::string_view path) const;
  // The size the directory records for the stream, before any check.
  std::optional<std::uint64_t> streamSize(std::string_view path) const;
  // The stream's bytes, nothing when there is no such stream, or CfbError.
  std::optional<std::vector<std::uint8_t>> stream(std::string_view path);

  CompoundFile(CompoundFile&&) noexcept;
  CompoundFile& operator=(CompoundFile&&) noexcept;
  ~CompoundFile();

 private:
  friend CompoundFile readCompoundFile(std::span<const std::uint8_t> bytes);
  struct State;
  explicit CompoundFile(std::unique_ptr<State> state);

  std::vector<CompoundEntry> entries_;
  std::size_t skipped_ = 0;
  std::unique_ptr<State> state_;
};

// Opens the container, or throws CfbError with the reason.
CompoundFile readCompoundFile(std::span<const std::uint8_t> bytes);

// At least 512 bytes beginning with the compound file signature.
bool isCompoundFile(std::span<const std::uint8_t> bytes);

}  // namespace brisle::import
