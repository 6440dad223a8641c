/*
 * Reads and writes whole files for the commands and tells whether two paths lead to one file, with
 * failures of reading and writing thrown as std::runtime_error.
 */
#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace brisle::cli {

namespace {
// Takes the reason from errno as it stands at the call.
std::runtime_error fileError(const char* what, const std::string& path) {
  return std::runtime_error(std::string(what) + " \u201C" + path +
                            "\u201D: " + std::strerror(errno));
}
}  // namespace

model::Bytes readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw fileError("Cannot read", path);
  model::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw fileError("Cannot read", path);
  return bytes;
}

void writeFileAtomically(const std::string& path, const model::Bytes& bytes) {
  // Beside the target, so that the rename stays within one file system; the process id keeps two
  // running processes from sharing a temporary file.
  std::string temp = path + ".tmp-" + std::to_string(::getpid());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw fileError("Cannot write", path);
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      ::unlink(temp.c_str());
      throw fileError("Cannot write", path);
    }
    // A write may take only part of the bytes, so the loop goes on from where it stopped.
    written += static_cast<std::size_t>(n);
  }
  // The data is flushed before the rename, so the target name does not point to unwritten
  // contents.
  if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    throw fileError("Cannot write", path);
  }
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace brisle::cli
