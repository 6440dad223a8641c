#pragma once

// The text-services seam in the browser: every operation is answered by a
// bridge object the shell hands in (web/shell/src/core/text_bridge.ts),
// which wraps Intl.Segmenter, the locale case mappings, Intl.NumberFormat,
// Intl.DateTimeFormat, Intl.Collator and TextDecoder. The bridge never
// throws (it falls back to the root rules itself), so no JavaScript
// exception ever unwinds through the core.

#include <emscripten/val.h>

#include "brisle/model/text_services.h"

namespace brisle::web {

class BrowserTextServices : public model::TextServices {
 public:
  explicit BrowserTextServices(emscripten::val bridge) : bridge_(std::move(bridge)) {}

  std::vector<model::WordSegment> wordSegments(std::u16string_view text,
                                               std::string_view lang) override;
  std::u16string toUpper(std::u16string_view text, std::string_view lang) override;
  std::u16string toLower(std::u16string_view text, std::string_view lang) override;
  std::string decimalSeparator(std::string_view lang) override;
  std::string numericDate(int year, int month, int day, std::string_view lang) override;
  int collate(std::string_view a, std::string_view b, std::string_view lang) override;
  std::optional<std::u16string> decodeLegacy(std::string_view bytes,
                                             std::string_view encoding) override;

 private:
  emscripten::val bridge_;
};

}  // namespace brisle::web
