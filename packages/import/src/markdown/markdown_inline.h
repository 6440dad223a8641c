#pragma once

// Inline Markdown: emphasis, code spans, strikethrough, links, autolinks and
// breaks, written as runs into a paragraph builder. Finding a closing
// delimiter scans ahead, so crafted lines could make the scan quadratic; the
// scanner draws on a step allowance and, once it is spent, treats the rest
// of the input as plain text. Nesting is capped the same way.

#include <cstddef>
#include <string_view>

#include "text/paragraph_builder.h"

namespace brisle::import {

class MarkdownInline {
 public:
  explicit MarkdownInline(ParagraphBuilder& builder) : builder_(builder) {}

  void parse(std::string_view text, const RunFormat& format) { parse(text, format, 0); }

 private:
  void parse(std::string_view text, const RunFormat& format, std::size_t depth);
  std::size_t findCloser(std::string_view text, std::string_view delimiter, std::size_t from);
  std::size_t codeSpanEnd(std::string_view text, std::size_t at, std::size_t& innerStart,
                          std::size_t& innerEnd);
  bool spend(std::size_t steps);

  ParagraphBuilder& builder_;
  std::size_t stepsLeft_ = 20000000;
};

}  // namespace brisle::import
