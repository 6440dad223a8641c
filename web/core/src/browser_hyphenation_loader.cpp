/*
 * Joins requests for the same key into one download and hands its result to each caller that
 * waits.
 */
#include "browser_hyphenation_loader.h"

namespace brisle::web {

void BrowserHyphenationLoader::fetch(const std::string& key, Done done) {
  auto& waiting = pending_[key];
  waiting.push_back(std::move(done));
  if (waiting.size() == 1) fetcher_(key);
}

void BrowserHyphenationLoader::deliver(const std::string& key, std::vector<std::uint8_t> bytes,
                                       const std::string& error) {
  auto found = pending_.find(key);
  if (found == pending_.end()) return;
  // The list leaves the map before any callback runs, so a callback can fetch the same key again
  // and start a new download.
  std::vector<Done> waiting = std::move(found->second);
  pending_.erase(found);
  for (Done& done : waiting)
    done(bytes, error.empty() && bytes.empty() ? "empty pattern set" : error);
}

}  // namespace brisle::web
