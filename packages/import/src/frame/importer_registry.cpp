/*
 * Keeps two ordered lists, one of item importers and one of document importers, and picks the
 * first record whose extensions or MIME types fit a file. Registering appends a shared, immutable
 * record and returns a disposer that takes it out again. Both lists run through the same
 * templates, so a change to routing affects both. Lookups hand out shared pointers, so a record
 * already obtained stays usable after its disposer has run.
 */
#include <algorithm>

#include "brisle/import/frame.h"

namespace brisle::import {

struct ImporterRegistry::State {
  // Registration order is routing priority; the serial numbers let a
  // disposer remove exactly its own record.
  std::vector<std::pair<std::uint64_t, std::shared_ptr<const ItemImporter>>> items;
  std::vector<std::pair<std::uint64_t, std::shared_ptr<const DocumentImporter>>> documents;
  // One counter serves both lists and only goes up, so a serial is not reused after a removal and
  // calling a disposer twice erases nothing the second time.
  std::uint64_t nextSerial = 1;
};

std::shared_ptr<ImporterRegistry::State> ImporterRegistry::makeState() {
  return std::make_shared<State>();
}

// "Photo.JPG" gives "jpg" and "a.tar.gz" gives "gz". A name without a dot is lowered whole
// ("README" gives "readme"), and one ending in a dot gives an empty string.
std::string routingExtension(std::string_view fileName) {
  const std::size_t dot = fileName.rfind('.');
  std::string extension(dot == std::string_view::npos ? fileName : fileName.substr(dot + 1));
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension;
}

namespace {

template <typename Record>
bool routesTo(const Record& record, const std::string& extension, std::string_view mimeType) {
  // The comparison is exact, so a record's extensions must be lower-case and without the dot to
  // equal what routingExtension returns.
  if (std::find(record.extensions.begin(), record.extensions.end(), extension) !=
      record.extensions.end()) {
    return true;
  }
  return !mimeType.empty() && std::find(record.mimeTypes.begin(), record.mimeTypes.end(),
                                        mimeType) != record.mimeTypes.end();
}

template <typename Entries>
auto firstRoute(const Entries& entries, std::string_view fileName, std::string_view mimeType) {
  const std::string extension = routingExtension(fileName);
  // List order decides alone: an earlier record that fits by MIME type beats a later one that fits
  // by extension.
  for (const auto& entry : entries) {
    if (routesTo(*entry.second, extension, mimeType)) return entry.second;
  }
  // A null pointer of the same type as the entries, which the deduced return type requires.
  return decltype(entries.front().second)();
}

template <typename Entries>
auto recordsOf(const Entries& entries) {
  std::vector<typename Entries::value_type::second_type> records;
  for (const auto& entry : entries)
    records.push_back(entry.second);
  return records;
}

template <typename Entries>
ImporterRegistry::Disposer disposerFor(std::weak_ptr<ImporterRegistry::State> weak,
                                       Entries ImporterRegistry::State::*list,
                                       std::uint64_t serial) {
  return [weak, list, serial] {
    // The weak reference keeps a disposer from extending the state's life and makes it a no-op
    // once the registry's state is gone.
    if (auto state = weak.lock()) {
      auto& entries = (*state).*list;
      std::erase_if(entries, [serial](const auto& entry) { return entry.first == serial; });
    }
  };
}

}  // namespace

ImporterRegistry::Disposer ImporterRegistry::registerImporter(ItemImporter importer) {
  const std::uint64_t serial = state_->nextSerial++;
  state_->items.emplace_back(serial, std::make_shared<const ItemImporter>(std::move(importer)));
  return disposerFor(std::weak_ptr<State>(state_), &State::items, serial);
}

ImporterRegistry::Disposer ImporterRegistry::registerDocumentImporter(DocumentImporter importer) {
  const std::uint64_t serial = state_->nextSerial++;
  state_->documents.emplace_back(serial,
                                 std::make_shared<const DocumentImporter>(std::move(importer)));
  return disposerFor(std::weak_ptr<State>(state_), &State::documents, serial);
}

std::shared_ptr<const ItemImporter> ImporterRegistry::importerFor(std::string_view fileName,
                                                                  std::string_view mimeType) const {
  return firstRoute(state_->items, fileName, mimeType);
}

std::shared_ptr<const DocumentImporter> ImporterRegistry::documentImporterFor(
    std::string_view fileName, std::string_view mimeType) const {
  return firstRoute(state_->documents, fileName, mimeType);
}

std::vector<std::shared_ptr<const ItemImporter>> ImporterRegistry::importers() const {
  return recordsOf(state_->items);
}

std::vector<std::shared_ptr<const DocumentImporter>> ImporterRegistry::documentImporters() const {
  return recordsOf(state_->documents);
}

}  // namespace brisle::import
