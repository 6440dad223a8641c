#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brisle::host::testing {

// A fresh directory under the system temporary directory, removed with
// everything in it when the object goes away.
class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Sets (or, with nullopt, unsets) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value);
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv();

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

void writeText(const std::string& path, const std::string& text);
std::string readText(const std::string& path);
std::vector<std::uint8_t> bytesOf(const std::string& text);
std::string textOf(const std::vector<std::uint8_t>& bytes);
unsigned modeOf(const std::string& path);
bool exists(const std::string& path);
std::vector<std::string> listDirectory(const std::string& path);

}  // namespace brisle::host::testing
