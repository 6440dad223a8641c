/*
 * Turns plain text into unstyled paragraphs, one for each line. The text is cut into views at its
 * line breaks, and each piece is then stripped of control characters and made into a record. Raw
 * bytes go through decodeText first and then take the same path.
 */
#include "brisle/import/text_import.h"
#include "brisle/model/unicode/utf.h"
#include "text/paragraph_builder.h"

namespace brisle::import {
namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr std::string_view NEXT_LINE = "\xC2\x85";                // U+0085
constexpr std::string_view PARAGRAPH_SEPARATOR = "\xE2\x80\xA9";  // U+2029

// Tab, vertical tab and form feed are kept. Bytes from 0x80 up pass too, so multi-byte UTF-8
// characters stay whole.
bool isRemovedControl(unsigned char c) {
  return c <= 0x08 || (c >= 0x0E && c <= 0x1F) || c == 0x7F;
}

std::string withoutControls(std::string_view piece) {
  std::string text;
  text.reserve(piece.size());
  for (char c : piece) {
    if (!isRemovedControl(static_cast<unsigned char>(c))) text.push_back(c);
  }
  return text;
}

}  // namespace

std::vector<model::Value> plainTextToParagraphs(std::string_view text) {
  if (text.starts_with(BYTE_ORDER_MARK)) text.remove_prefix(BYTE_ORDER_MARK.size());
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t breakLength = 0;
    if (text[i] == '\r') {
      // A carriage return and line feed together are one break; counted singly they would add an
      // empty paragraph after each line.
      breakLength = i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    } else if (text[i] == '\n') {
      breakLength = 1;
    } else if (text.substr(i).starts_with(NEXT_LINE)) {
      breakLength = NEXT_LINE.size();
    } else if (text.substr(i).starts_with(PARAGRAPH_SEPARATOR)) {
      breakLength = PARAGRAPH_SEPARATOR.size();
    }
    if (breakLength == 0) {
      ++i;
      continue;
    }
    pieces.push_back(text.substr(start, i - start));
    i += breakLength;
    start = i;
  }
  pieces.push_back(text.substr(start));
  // A final break ends the last line and does not begin another: "a\n" gives one paragraph and
  // "a\n\n" two. Empty text keeps its single empty piece.
  if (pieces.size() > 1 && pieces.back().empty()) pieces.pop_back();

  std::vector<model::Value> paragraphs;
  paragraphs.reserve(pieces.size());
  for (std::string_view piece : pieces)
    paragraphs.push_back(simpleParagraph(withoutControls(piece)));
  return paragraphs;
}

std::vector<model::Value> plainTextToParagraphs(ByteView bytes) {
  return plainTextToParagraphs(decodeText(bytes));
}

}  // namespace brisle::import
