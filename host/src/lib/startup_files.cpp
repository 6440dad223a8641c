/*
 * Picks from the command-line arguments the ones that name regular files, and holds such a list
 * until it is taken once.
 */
#include "lib/startup_files.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <utility>

namespace brisle::host {

namespace {

bool isRegularFile(const std::string& path) {
  struct stat info {};
  // c_str() ends at the first NUL, so without this check stat would test a shorter path than the
  // argument holds.
  return path.find('\0') == std::string::npos && ::stat(path.c_str(), &info) == 0 &&
         S_ISREG(info.st_mode);
}

std::string canonicalOrUnchanged(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

}  // namespace

std::vector<std::string> collectStartupFiles(const std::vector<std::string>& arguments) {
  std::vector<std::string> files;
  for (const std::string& argument : arguments) {
    // A file whose name begins with a dash can still be given as "./-name".
    if (!argument.empty() && argument.front() == '-') continue;
    if (!isRegularFile(argument)) continue;
    files.push_back(canonicalOrUnchanged(argument));
  }
  return files;
}

std::vector<std::string> PendingOpens::take() {
  std::lock_guard lock(mutex_);
  // The swap happens under the lock, so of two callers one gets the list and the other an empty
  // one.
  return std::exchange(paths_, {});
}

}  // namespace brisle::host
