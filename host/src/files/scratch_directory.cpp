/*
 * Locates the print scratch directory, tells whether a path sits directly in it, and creates it
 * with access for the current user only. TMPDIR is read again on each call. The membership test
 * works on text alone, so it also answers for a directory that does not exist yet.
 */
#include "files/scratch_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "files/atomic_write.h"
#include "files/file_grants.h"

namespace brisle::host {

namespace {

constexpr const char* SCRATCH_NAME = "brisle-dtp";

// Parents get the usual mode, narrowed by the umask; only the last level gets `leafMode`. An
// existing last level keeps its mode, so the caller has to check it.
std::optional<std::string> makeDirectories(const std::string& path, mode_t leafMode) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    std::string parent = path.substr(0, slash);
    if (::mkdir(parent.c_str(), 0777) != 0 && errno != EEXIST) return systemErrorText(errno);
  }
  if (::mkdir(path.c_str(), leafMode) != 0 && errno != EEXIST) return systemErrorText(errno);
  return std::nullopt;
}

}  // namespace

std::string scratchDirectoryPath() {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string base = tmpdir && *tmpdir ? tmpdir : "/tmp";
  // "/var/tmp" and "/var/tmp/" both lead to "/var/tmp/brisle-dtp".
  if (base.back() != '/') base += '/';
  return base + SCRATCH_NAME;
}

bool isInScratchDirectory(std::string_view path) {
  auto parent = normalParent(path);
  auto scratch = normalForm(scratchDirectoryPath());
  // A relative TMPDIR has no normal form, so no path qualifies then.
  return parent && scratch && *parent == *scratch;
}

ScratchResult ensureScratchDirectory() {
  ScratchResult result{scratchDirectoryPath(), std::nullopt};
  if (auto error = makeDirectories(result.path, 0700)) {
    result.error = error;
    return result;
  }
  struct stat info {};
  // `lstat` does not follow a symbolic link, so a link under this name fails the directory test
  // even when it points to a directory.
  if (::lstat(result.path.c_str(), &info) != 0) {
    result.error = systemErrorText(errno);
  } else if (!S_ISDIR(info.st_mode)) {
    result.error = "“" + result.path + "” is not a directory";
  } else if (info.st_uid != ::geteuid()) {
    result.error = "“" + result.path + "” belongs to another user";
  } else if ((info.st_mode & 077) != 0 && ::chmod(result.path.c_str(), 0700) != 0) {
    result.error = systemErrorText(errno);
  }
  return result;
}

}  // namespace brisle::host
