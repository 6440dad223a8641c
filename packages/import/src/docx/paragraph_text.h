#pragma once

// The text of one paragraph as it is read: runs of text with their local
// props and link, neighbours of the same format merged as they arrive.
// Every addition draws on the conversion's budget.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/model/value.h"
#include "docx/conversion_state.h"

namespace brisle::import::docx {

class ParagraphText {
 public:
  explicit ParagraphText(ConversionState& state) : state_(&state) {}

  void append(std::string_view text, const model::Value& props,
              const std::optional<std::string>& link);
  std::string text() const;
  // Bytes of UTF-8 text so far.
  std::size_t size() const { return size_; }
  void removePrefix(std::size_t bytes);

  // The paragraph record with normalised runs; a paragraph without text
  // gets one empty run with `emptyRunProps`.
  model::Value build(const std::optional<std::string>& styleId, const model::Value& props,
                     const model::Value& emptyRunProps) const;

 private:
  struct Run {
    std::string text;
    model::Value props;
    std::optional<std::string> link;
  };

  ConversionState* state_;
  std::vector<Run> runs_;
  std::size_t size_ = 0;
};

// A list marker typed into an unstyled paragraph: an optional tab, then a
// bullet character or one to three digits with "." or ")", then a tab; or a
// tab, one to three digits and a tab. Gives the built-in list style and the
// length of the marker in bytes.
struct TypedListMarker {
  std::string styleId;
  std::size_t length = 0;
};
std::optional<TypedListMarker> detectTypedList(std::string_view text);

}  // namespace brisle::import::docx
