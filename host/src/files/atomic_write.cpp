/*
 * Replaces a file's contents by writing a hidden sibling and renaming it over the target, and
 * reads whole files into memory. The sibling is written, synced and closed before the rename, so a
 * failure at any of these steps leaves the target as it was and the guard object removes the
 * sibling. Open, write, fsync and rename go through one process-wide table of function pointers.
 * Failures come back as text, not as exceptions.
 */
#include "files/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace brisle::host {

namespace {

// Keeps the temporary names of concurrent writes within one process apart; the process id does so
// between processes.
std::atomic<unsigned long long> temporaryCounter{0};

constexpr const char* NUL_IN_PATH = "file name contained an unexpected NUL byte";

// Closes the descriptor and removes the temporary file unless released.
class TemporaryFile {
 public:
  TemporaryFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!released_) ::unlink(path_.c_str());
  }

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

  // Forgets the descriptor even when closing fails, so the destructor cannot close a number that
  // has since been reused.
  int close() {
    int result = ::close(fd_);
    fd_ = -1;
    return result;
  }
  void release() { released_ = true; }

 private:
  std::string path_;
  int fd_;
  bool released_ = false;
};

// ::open is variadic, so the call table needs this wrapper with fixed parameters.
int openFile(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}

std::optional<std::string> writeAll(int fd, std::span<const std::uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // A write may take fewer bytes than offered: if 4 of 10 are taken, the next call starts at
    // offset 4 with 6 left.
    ssize_t written = atomicWriteCalls().write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return systemErrorText(errno);
    }
    if (written == 0) return std::string("failed to write whole buffer");
    done += static_cast<size_t>(written);
  }
  return std::nullopt;
}

// Must succeed before the rename, or a crash could leave the final name on a file whose data never
// reached the disk.
std::optional<std::string> syncFile(int fd) {
  while (atomicWriteCalls().fsync(fd) != 0) {
    if (errno != EINTR) return systemErrorText(errno);
  }
  return std::nullopt;
}

}  // namespace

AtomicWriteCalls& atomicWriteCalls() {
  static AtomicWriteCalls calls{openFile, ::write, ::fsync, ::rename};
  return calls;
}

std::string systemErrorText(int error) {
  return std::strerror(error);
}

// Stays in the target's directory because rename cannot cross file systems. With process id 42 and
// counter 0, "/a/b.txt" gives "/a/.b.txt.42-0.brisle-tmp".
std::string temporaryPathFor(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string directory = slash == std::string::npos ? "." : path.substr(0, slash);
  if (slash == 0) directory = "/";
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") name = "file";
  std::string temporary = "." + name + "." + std::to_string(::getpid()) + "-" +
                          std::to_string(temporaryCounter.fetch_add(1)) + ".brisle-tmp";
  return directory == "/" ? "/" + temporary : directory + "/" + temporary;
}

std::optional<std::string> writeFileAtomically(const std::string& path,
                                               std::span<const std::uint8_t> bytes) {
  // c_str() would end at the NUL and name a different file.
  if (path.find('\0') != std::string::npos) return std::string(NUL_IN_PATH);
  std::string temporaryPath = temporaryPathFor(path);
  // O_EXCL makes the open fail if the name exists, so another file is never overwritten.
  int fd =
      atomicWriteCalls().open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return systemErrorText(errno);
  TemporaryFile temporary(temporaryPath, fd);

  if (auto error = writeAll(temporary.fd(), bytes)) return error;
  if (auto error = syncFile(temporary.fd())) return error;
  if (temporary.close() != 0) return systemErrorText(errno);

  // A saved file keeps the mode of the one it replaces.
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0) {
    (void)::chmod(temporaryPath.c_str(), existing.st_mode & 07777);
  }
  if (atomicWriteCalls().rename(temporaryPath.c_str(), path.c_str()) != 0)
    return systemErrorText(errno);
  temporary.release();
  return std::nullopt;
}

ReadResult readWholeFile(const std::string& path) {
  ReadResult result;
  if (path.find('\0') != std::string::npos) {
    result.error = NUL_IN_PATH;
    return result;
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    result.error = systemErrorText(errno);
    return result;
  }
  std::uint8_t buffer[65536];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      result.error = systemErrorText(errno);
      // An error never comes with partial contents.
      result.bytes.clear();
      break;
    }
    if (got == 0) break;
    result.bytes.insert(result.bytes.end(), buffer, buffer + got);
  }
  ::close(fd);
  return result;
}

}  // namespace brisle::host
