#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brisle::model {

using Bytes = std::vector<std::uint8_t>;
using SharedBytes = std::shared_ptr<const Bytes>;

// The bytes of a publication's pictures and embedded fonts, by asset id. The
// publication holds only the asset records; the store is kept beside it and
// replaced as a whole when a document is created, opened or imported. Bytes
// are shared, never copied, between versions of the store.
class AssetStore {
 public:
  bool has(std::string_view id) const;
  // The bytes of an asset, or null when the store has none for it.
  SharedBytes get(std::string_view id) const;
  void set(std::string id, SharedBytes bytes);
  void set(std::string id, Bytes bytes);
  std::size_t size() const { return entries_.size(); }
  std::vector<std::string> ids() const;

 private:
  std::map<std::string, SharedBytes, std::less<>> entries_;
};

}  // namespace brisle::model
