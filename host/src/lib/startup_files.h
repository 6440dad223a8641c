#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace brisle::host {

// The files named on the command line: every argument that does not begin
// with "-" and names an existing regular file (links followed), as its
// canonical absolute path when that can be computed. Order and duplicates are
// kept; `arguments` excludes the program path.
std::vector<std::string> collectStartupFiles(const std::vector<std::string>& arguments);

// Startup files the editor has not taken yet; filled once at start.
class PendingOpens {
 public:
  explicit PendingOpens(std::vector<std::string> paths) : paths_(std::move(paths)) {}

  // Returns the whole list and leaves it empty.
  std::vector<std::string> take();

 private:
  std::mutex mutex_;
  std::vector<std::string> paths_;
};

}  // namespace brisle::host
