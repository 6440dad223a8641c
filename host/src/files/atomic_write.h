#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace brisle::host {

// Replaces `path` with `bytes` so that the target is never seen half-written:
// the bytes go to a fresh temporary file beside the target, are flushed to
// disk and then renamed over it. On failure the temporary file is removed and
// the old target is untouched. Returns the operating system's error text, or
// nullopt on success.
std::optional<std::string> writeFileAtomically(const std::string& path,
                                               std::span<const std::uint8_t> bytes);

// The system calls behind an atomic write. Tests replace them to make one
// fail as a full disk, a read-only folder or a failing rename would, or to
// stop the process between writing and renaming; everything else uses the
// real ones.
struct AtomicWriteCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*write)(int fd, const void* data, size_t size);
  int (*fsync)(int fd);
  int (*rename)(const char* from, const char* to);
};
AtomicWriteCalls& atomicWriteCalls();

// The temporary file used for one write of `path`; every call takes a new
// counter value, so concurrent writes of one target never share a file.
std::string temporaryPathFor(const std::string& path);

// Reads a whole file; returns the bytes or the operating system's error text.
struct ReadResult {
  std::vector<std::uint8_t> bytes;
  std::optional<std::string> error;
};
ReadResult readWholeFile(const std::string& path);

// The text of an errno value, as shown to the user.
std::string systemErrorText(int error);

}  // namespace brisle::host
