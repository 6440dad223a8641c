/*
 * Reduces absolute paths to one spelling by text alone and keeps the granted set in that spelling.
 * `grant` and `isGranted` both normalise before they take the mutex, so they agree on differently
 * spelled paths. A path without a normal form is ignored by the first and refused by the second.
 */
#include "files/file_grants.h"

#include <vector>

namespace brisle::host {

namespace {

// The returned views point into `path`, so its text must outlive them. "/a/../b//c/" leaves "b"
// and "c".
std::optional<std::vector<std::string_view>> normalComponents(std::string_view path) {
  if (path.empty() || path.front() != '/') return std::nullopt;
  std::vector<std::string_view> kept;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view component = path.substr(start, end - start);
    if (component == "..") {
      // "/.." is refused here rather than treated as the root.
      if (kept.empty()) return std::nullopt;
      kept.pop_back();
    } else if (!component.empty() && component != ".") {
      kept.push_back(component);
    }
    start = end + 1;
  }
  return kept;
}

std::string join(const std::vector<std::string_view>& components, size_t count) {
  std::string result;
  for (size_t i = 0; i < count; ++i) {
    result += '/';
    result += components[i];
  }
  // No components means the root itself, so the parent of "/a" comes out as "/".
  return result.empty() ? "/" : result;
}

}  // namespace

std::optional<std::string> normalForm(std::string_view path) {
  auto components = normalComponents(path);
  if (!components) return std::nullopt;
  return join(*components, components->size());
}

std::optional<std::string> normalParent(std::string_view path) {
  auto components = normalComponents(path);
  if (!components || components->empty()) return std::nullopt;
  return join(*components, components->size() - 1);
}

void FileGrants::grant(std::string_view path) {
  auto normal = normalForm(path);
  if (!normal) return;
  std::lock_guard lock(mutex_);
  paths_.insert(std::move(*normal));
}

bool FileGrants::isGranted(std::string_view path) const {
  auto normal = normalForm(path);
  if (!normal) return false;
  std::lock_guard lock(mutex_);
  return paths_.find(*normal) != paths_.end();
}

}  // namespace brisle::host
