/*
 * Reads inline Markdown from left to right and hands styled runs to the paragraph builder.
 * Ordinary characters gather in a buffer, which is flushed with entities decoded before a run of
 * another kind is added, so runs arrive in source order. Emphasis, strikethrough and links recurse
 * into their inner text with a format derived from the outer one. The look-ahead helpers report a
 * missing end instead of failing, and the marks then stay text. All nesting levels and all parse
 * calls on one object share one step allowance, which is not refilled.
 */
#include "markdown/markdown_inline.h"

#include <string>

#include "brisle/import/markup.h"
#include "brisle/model/text.h"

namespace brisle::import {
namespace {

// At depth 32 text is still read, but emphasis, strikethrough and links no longer open, which
// bounds the recursion of parse().
constexpr std::size_t MAX_INLINE_DEPTH = 32;
constexpr std::size_t NOT_FOUND = std::string_view::npos;
constexpr std::string_view ESCAPABLE = "\\`*_{}[]()#+-.!|~<>\"'";

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isWordChar(char c) {
  // Bytes from 0x80 up belong to multi-byte UTF-8 characters and count as word characters, so the
  // low lines in "é_x_" open no emphasis.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

std::size_t runLength(std::string_view text, std::size_t at, char c) {
  std::size_t end = at;
  while (end < text.size() && text[end] == c)
    ++end;
  return end - at;
}

bool startsWithScheme(std::string_view address) {
  for (std::string_view scheme : {"http:", "https:", "mailto:", "ftp:"}) {
    if (address.size() > scheme.size() && address.starts_with(scheme)) return true;
  }
  return false;
}

// name@domain.letters
bool isEmailAddress(std::string_view address) {
  const std::size_t at = address.find('@');
  if (at == NOT_FOUND || at == 0 || address.find('@', at + 1) != NOT_FOUND) return false;
  const std::size_t dot = address.rfind('.');
  if (dot == NOT_FOUND || dot < at + 2 || dot + 1 >= address.size()) return false;
  for (std::size_t i = dot + 1; i < address.size(); ++i) {
    const char c = address[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  }
  return true;
}

bool isBreakTag(std::string_view tag) {
  std::string lower;
  for (char c : tag) {
    if (!isSpace(c)) lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return lower == "<br>" || lower == "<br/>";
}

// The end of the bracketed text that starts with "[" at `at` (the index of
// its "]"), with nesting and escapes; NOT_FOUND when it never closes.
std::size_t closingBracket(std::string_view text, std::size_t at) {
  int depth = 0;
  for (std::size_t i = at; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '[') {
      ++depth;
    } else if (text[i] == ']' && --depth == 0) {
      return i;
    }
  }
  return NOT_FOUND;
}

struct LinkConstruct {
  // A view into the scanned text, which must outlive it; the destination is a copy.
  std::string_view label;
  std::string destination;
  std::size_t end = 0;  // just past ")"
};

// For [a](b "t") the "]" is at 2 and the ")" at 9, which gives the label "a", the destination "b"
// and the end 10. The "(" must follow the "]" directly, and whatever comes after the destination
// is dropped.
std::optional<LinkConstruct> linkAt(std::string_view text, std::size_t at) {
  const std::size_t close = closingBracket(text, at);
  if (close == NOT_FOUND || close + 1 >= text.size() || text[close + 1] != '(') return std::nullopt;
  const std::size_t paren = text.find(')', close + 2);
  if (paren == NOT_FOUND) return std::nullopt;
  std::string_view inside = text.substr(close + 2, paren - close - 2);
  while (!inside.empty() && isSpace(inside.front()))
    inside.remove_prefix(1);
  std::string destination;
  if (inside.starts_with('<')) {
    const std::size_t gt = inside.find('>');
    // The angle form may hold spaces. The count is gt - 1 because the leading "<" is left out.
    destination = std::string(inside.substr(1, gt == NOT_FOUND ? NOT_FOUND : gt - 1));
  } else {
    std::size_t end = 0;
    while (end < inside.size() && !isSpace(inside[end]))
      ++end;
    destination = std::string(inside.substr(0, end));
  }
  return LinkConstruct{text.substr(at + 1, close - at - 1), std::move(destination), paren + 1};
}

}  // namespace

// A refused request also empties the allowance: with 5 left and 9 asked, 0 remain, so later scans
// stop too instead of using up the rest. Callers treat a refusal as "no end found".
bool MarkdownInline::spend(std::size_t steps) {
  if (stepsLeft_ < steps) {
    stepsLeft_ = 0;
    return false;
  }
  stepsLeft_ -= steps;
  return true;
}

// A code span opened by the backtick run at `at`: returns the index just
// past its closing run and the bounds of its text, or NOT_FOUND.
std::size_t MarkdownInline::codeSpanEnd(std::string_view text, std::size_t at,
                                        std::size_t& innerStart, std::size_t& innerEnd) {
  const std::size_t length = runLength(text, at, '`');
  std::size_t i = at + length;
  while (i < text.size()) {
    const std::size_t next = text.find('`', i);
    if (next == NOT_FOUND || !spend(next - i + 1)) return NOT_FOUND;
    const std::size_t run = runLength(text, next, '`');
    // Only a run of the same length closes, so a single backtick inside a span opened by two is
    // part of the code.
    if (run == length) {
      innerStart = at + length;
      innerEnd = next;
      return next + run;
    }
    i = next + run;
  }
  return NOT_FOUND;
}

// Returns the index of the closing delimiter at or after `from`, or NOT_FOUND. Escaped characters
// and whole code spans are stepped over, so a mark inside code cannot close emphasis around it.
// The recursion is one level deep, since only a search for a single mark starts one for a doubled
// mark.
std::size_t MarkdownInline::findCloser(std::string_view text, std::string_view delimiter,
                                       std::size_t from) {
  const char mark = delimiter[0];
  std::size_t i = from;
  while (i < text.size()) {
    if (!spend(1)) return NOT_FOUND;
    const char c = text[i];
    if (c == '\\') {
      i += 2;
      continue;
    }
    if (c == '`') {
      std::size_t innerStart = 0;
      std::size_t innerEnd = 0;
      const std::size_t end = codeSpanEnd(text, i, innerStart, innerEnd);
      // An unclosed backtick run is skipped whole, or its tail would be tried as a shorter opener.
      i = end == NOT_FOUND ? i + runLength(text, i, '`') : end;
      continue;
    }
    if (text.substr(i, delimiter.size()) != delimiter) {
      ++i;
      continue;
    }
    if (i == 0 || isSpace(text[i - 1])) {
      ++i;
      continue;
    }
    // A doubled mark may open a nested bold span, which is jumped over: in "*a**b**c*" the pair at
    // 2 closes at 5, so the search resumes at 7 and returns 8. Without a partner, as in "*a**",
    // the first mark of the pair is the closer.
    if (delimiter.size() == 1 && i + 1 < text.size() && text[i + 1] == mark) {
      const std::string doubled(2, mark);
      const std::size_t doubleCloser = findCloser(text, doubled, i + 2);
      if (doubleCloser == NOT_FOUND && text[i - 1] != mark) return i;
      i = doubleCloser == NOT_FOUND ? i + 2 : doubleCloser + 2;
      continue;
    }
    // A low line before a word character does not close, so "_a_b_" closes at 4, not at 2.
    if (mark == '_' && i + delimiter.size() < text.size() &&
        isWordChar(text[i + delimiter.size()])) {
      ++i;
      continue;
    }
    // With three marks in a row the last two close, and the first is left for the inner text: "**a
    // *b***" returns 7, so the inner text is "a *b*".
    if (delimiter.size() == 2 && i + 2 < text.size() && text[i + 2] == mark) return i + 1;
    return i;
  }
  return NOT_FOUND;
}

void MarkdownInline::parse(std::string_view text, const RunFormat& format, std::size_t depth) {
  std::string buffer;
  // Has to run before anything else goes to the builder, or the buffered text would land after it.
  const auto flush = [&] {
    if (buffer.empty()) return;
    builder_.text(decodeEntities(buffer), format);
    buffer.clear();
  };
  // Bypasses entity decoding, so an escaped "#" cannot complete an entity with the text around it.
  const auto literal = [&](std::string_view piece) {
    flush();
    builder_.text(piece, format);
  };
  const bool nest = depth < MAX_INLINE_DEPTH;

  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    const char before = i > 0 ? text[i - 1] : '\0';

    if (c == '\\' && next != '\0' && ESCAPABLE.find(next) != NOT_FOUND) {
      literal(text.substr(i + 1, 1));
      i += 2;
      continue;
    }
    if (c == '`') {
      std::size_t innerStart = 0;
      std::size_t innerEnd = 0;
      const std::size_t end = codeSpanEnd(text, i, innerStart, innerEnd);
      if (end == NOT_FOUND) {
        const std::size_t length = runLength(text, i, '`');
        buffer.append(text.substr(i, length));
        i += length;
        continue;
      }
      std::string_view code = text.substr(innerStart, innerEnd - innerStart);
      if (code.size() >= 2 && code.front() == ' ' && code.back() == ' ' &&
          code.find_first_not_of(' ') != NOT_FOUND) {
        code = code.substr(1, code.size() - 2);
      }
      flush();
      RunFormat codeFormat = format;
      codeFormat.styleId = "cs_code";
      builder_.text(code, codeFormat);
      i = end;
      continue;
    }
    if ((c == '*' || c == '_') && nest) {
      const bool doubled = next == c;
      const std::size_t length = doubled ? 2 : 1;
      const char after = i + length < text.size() ? text[i + length] : '\0';
      // An opener needs text right after it. A low line must also not follow a word character,
      // which keeps "snake_case" whole, while "*" may open inside a word.
      const bool opens = after != '\0' && !isSpace(after) && (c == '*' || !isWordChar(before));
      if (opens) {
        const std::size_t closer = findCloser(text, text.substr(i, length), i + length);
        if (closer != NOT_FOUND) {
          flush();
          parse(
              text.substr(i + length, closer - i - length),
              doubled ? format.withProp("fontWeight", 700) : format.withProp("fontStyle", "italic"),
              depth + 1);
          i = closer + length;
          continue;
        }
      }
      // An opener without a closer is text; a low line inside a word too.
      buffer.append(text.substr(i, length));
      i += length;
      continue;
    }
    // The constructs below scan ahead for their end; the scan is paid for
    // with the length of the rest of the line.
    const bool canScan = c == '~' || c == '!' || c == '[' || c == '<';
    if (canScan && !spend(text.size() - i)) {
      buffer.push_back(c);
      ++i;
      continue;
    }
    if (c == '~' && next == '~' && nest) {
      const std::size_t closer = text.find("~~", i + 2);
      if (closer != NOT_FOUND) {
        flush();
        parse(text.substr(i + 2, closer - i - 2), format.withProp("strikethrough", true),
              depth + 1);
        i = closer + 2;
        continue;
      }
    }
    // An image is reduced to its label, which joins the surrounding text unparsed; the destination
    // is dropped.
    if (c == '!' && next == '[') {
      if (auto link = linkAt(text, i + 1)) {
        buffer.append(link->label);
        i = link->end;
        continue;
      }
    }
    if (c == '[' && nest) {
      if (auto link = linkAt(text, i)) {
        flush();
        RunFormat linked = format;
        linked.link = link->destination;
        parse(link->label, linked, depth + 1);
        i = link->end;
        continue;
      }
    }
    if (c == '<') {
      const std::size_t gt = text.find('>', i + 1);
      if (gt != NOT_FOUND) {
        const std::string_view inner = text.substr(i + 1, gt - i - 1);
        const bool plainInner = !inner.empty() && inner.find_first_of(" \t<") == NOT_FOUND;
        if (plainInner && (startsWithScheme(inner) || isEmailAddress(inner))) {
          flush();
          RunFormat linked = format;
          linked.link =
              startsWithScheme(inner) ? std::string(inner) : "mailto:" + std::string(inner);
          builder_.text(inner, linked);
          i = gt + 1;
          continue;
        }
        const std::string_view tag = text.substr(i, gt - i + 1);
        if (isBreakTag(tag)) {
          literal(model::toUtf8(model::LINE_BREAK));
          i = gt + 1;
          continue;
        }
        // Other tags are dropped and the text between them stays: "<b>x</b>" gives "x". In "a < b
        // > c" a space follows the "<", so it is kept as text.
        const bool looksLikeTag = next == '/' || next == '!' || next == '?' ||
                                  (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z');
        if (looksLikeTag) {
          i = gt + 1;
          continue;
        }
      }
    }
    buffer.push_back(c);
    ++i;
  }
  flush();
}

}  // namespace brisle::import
