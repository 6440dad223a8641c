#pragma once

// Hyphenation pattern sets in the browser: the core asks the shell's
// fetcher for "<key>.bhyp" and the shell answers later through
// `deliver`, on the same thread, with the bytes or an error text. Requests
// for a key already under way wait for the same answer.

#include <emscripten/val.h>

#include <map>
#include <string>
#include <vector>

#include "brisle/typeset/hyphenation/hyphenation_loader.h"

namespace brisle::web {

class BrowserHyphenationLoader : public typeset::HyphenationLoader {
 public:
  // fetcher(key) starts the download; it must not throw.
  explicit BrowserHyphenationLoader(emscripten::val fetcher) : fetcher_(std::move(fetcher)) {}

  void fetch(const std::string& key, Done done) override;
  void deliver(const std::string& key, std::vector<std::uint8_t> bytes, const std::string& error);

 private:
  emscripten::val fetcher_;
  std::map<std::string, std::vector<Done>> pending_;
};

}  // namespace brisle::web
