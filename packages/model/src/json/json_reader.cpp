/*
 * Parses JSON text into a Value by recursive descent, and separately repairs byte strings into
 * valid UTF-8. A single cursor moves through the text; each parsing method starts at the first
 * character of its construct and leaves the cursor just after it. Errors are thrown as JsonError
 * with the cursor position, so nothing partial is returned. The parser does not validate raw UTF-8
 * bytes itself; decodeUtf8Lossy() is a separate step that parseJson() does not call.
 */
#include <cstdlib>
#include <cstring>

#include "brisle/model/json.h"

namespace brisle::model {

namespace {

bool isPrototypeKey(std::string_view key) {
  return key == "__proto__" || key == "constructor" || key == "prototype";
}

// Picks the shortest form for the code point: U+00E9 is below 0x800 and becomes C3 A9.
void appendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // Lone surrogates land here too, in their generalised 3-byte form.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Single-use parser. It keeps a view of the text and a reference to the options, so both must
// outlive it.
class Reader {
 public:
  Reader(std::string_view text, const JsonReadOptions& options) : text_(text), options_(options) {}

  Value document() {
    skipSpace();
    Value root = value(0);
    skipSpace();
    if (pos_ != text_.size()) fail("unexpected text after the JSON value");
    return root;
  }

 private:
  [[noreturn]] void fail(const char* what) const { throw JsonError(what, pos_); }

  void skipSpace() {
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++pos_;
    }
  }

  // Returns NUL at the end of the text. No caller accepts NUL as syntax, so the end falls into the
  // ordinary error paths.
  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

  void expect(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) fail("invalid literal");
    pos_ += word.size();
  }

  // The depth counts the containers around this value. Only objects and arrays raise it, so a
  // top-level container has depth 1 and maxDepth bounds the recursion. The cursor must already be
  // past any white space.
  Value value(std::size_t depth) {
    if (pos_ >= text_.size()) fail("unexpected end of input");
    switch (text_[pos_]) {
      case '{':
        return object(depth + 1);
      case '[':
        return array(depth + 1);
      case '"':
        return Value(string());
      case 't':
        expect("true");
        return Value(true);
      case 'f':
        expect("false");
        return Value(false);
      case 'n':
        expect("null");
        return Value();
      default:
        // Any other character ends up here, so a stray letter is reported as "invalid value".
        return number();
    }
  }

  Value object(std::size_t depth) {
    if (depth > options_.maxDepth) fail("nesting too deep");
    ++pos_;  // '{'
    std::vector<Member> members;
    skipSpace();
    // Empty objects are handled before the loop, so a '}' after a comma fails as a missing member
    // name.
    if (peek() == '}') {
      ++pos_;
      return Value::object(std::move(members));
    }
    for (;;) {
      skipSpace();
      if (peek() != '"') fail("expected a member name");
      std::string key = string();
      skipSpace();
      if (peek() != ':') fail("expected ':'");
      ++pos_;
      skipSpace();
      Value member = value(depth);
      // The member's value has been parsed by now, so a dropped key still needs valid JSON behind
      // it. Repeated keys are all passed on in source order.
      if (options_.prototypeKeys == PrototypeKeys::Keep || !isPrototypeKey(key)) {
        members.push_back(Member{std::move(key), std::move(member)});
      }
      skipSpace();
      char c = peek();
      ++pos_;
      if (c == '}') break;
      if (c != ',') {
        // Steps back so that the error position is that of the offending character.
        --pos_;
        fail("expected ',' or '}'");
      }
    }
    return Value::object(std::move(members));
  }

  Value array(std::size_t depth) {
    if (depth > options_.maxDepth) fail("nesting too deep");
    ++pos_;  // '['
    std::vector<Value> elements;
    skipSpace();
    // As with objects, only an empty array may close here; in "[1,]" the bracket is read as a
    // value and fails.
    if (peek() == ']') {
      ++pos_;
      return Value::array(std::move(elements));
    }
    for (;;) {
      skipSpace();
      elements.push_back(value(depth));
      skipSpace();
      char c = peek();
      ++pos_;
      if (c == ']') break;
      if (c != ',') {
        --pos_;
        fail("expected ',' or ']'");
      }
    }
    return Value::array(std::move(elements));
  }

  std::uint32_t hex4() {
    if (pos_ + 4 > text_.size()) fail("truncated \\u escape");
    std::uint32_t cp = 0;
    for (int i = 0; i < 4; ++i) {
      char c = text_[pos_++];
      cp <<= 4;
      if (c >= '0' && c <= '9') {
        cp |= static_cast<std::uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        cp |= static_cast<std::uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        cp |= static_cast<std::uint32_t>(c - 'A' + 10);
      } else {
        fail("invalid \\u escape");
      }
    }
    return cp;
  }

  std::string string() {
    ++pos_;  // opening quote
    std::string out;
    for (;;) {
      // Copy the plain stretch in one go.
      std::size_t start = pos_;
      while (pos_ < text_.size()) {
        // The cast matters where char is signed: bytes from 0x80 up would be negative and pass for
        // control characters.
        unsigned char c = static_cast<unsigned char>(text_[pos_]);
        if (c == '"' || c == '\\' || c < 0x20) break;
        ++pos_;
      }
      out.append(text_.data() + start, pos_ - start);
      if (pos_ >= text_.size()) fail("unterminated string");
      char c = text_[pos_++];
      if (c == '"') return out;
      // The scan stops at a quote, a backslash or a control character, so what remains here is a
      // control character.
      if (c != '\\') {
        --pos_;
        fail("control character in string");
      }
      if (pos_ >= text_.size()) fail("unterminated string");
      char escape = text_[pos_++];
      switch (escape) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          std::uint32_t cp = hex4();
          // A high surrogate joins with a directly following low one: D83D and DE00 give 0x10000 +
          // 0xF400 + 0x200 = 0x1F600.
          if (cp >= 0xD800 && cp <= 0xDBFF && text_.substr(pos_, 2) == "\\u") {
            std::size_t save = pos_;
            pos_ += 2;
            std::uint32_t low = hex4();
            if (low >= 0xDC00 && low <= 0xDFFF) {
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            } else {
              // The second escape is not a low surrogate, so it is left to be decoded on its own
              // by the next pass.
              pos_ = save;
            }
          }
          appendUtf8(out, cp);
          break;
        }
        default:
          --pos_;
          fail("invalid escape");
      }
    }
  }

  Value number() {
    std::size_t start = pos_;
    auto digits = [&] {
      std::size_t from = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9')
        ++pos_;
      return pos_ - from;
    };
    if (peek() == '-') ++pos_;
    // A leading zero stands alone. In "01" the number ends after the 0, and the caller then
    // rejects the 1.
    if (peek() == '0') {
      ++pos_;
    } else if (digits() == 0) {
      fail("invalid value");
    }
    if (peek() == '.') {
      ++pos_;
      if (digits() == 0) fail("invalid number");
    }
    if (peek() == 'e' || peek() == 'E') {
      ++pos_;
      if (peek() == '+' || peek() == '-') ++pos_;
      if (digits() == 0) fail("invalid number");
    }
    // strtod needs a terminated string, which a view does not guarantee. The grammar was checked
    // above, so strtod never sees forms such as hex or "inf". A value too large for a double, such
    // as 1e999, becomes infinity.
    std::string token(text_.substr(start, pos_ - start));
    // strtod honours the C locale's decimal point, which the core never changes.
    return Value(std::strtod(token.c_str(), nullptr));
  }

  std::string_view text_;
  const JsonReadOptions& options_;
  std::size_t pos_ = 0;
};

}  // namespace

Value parseJson(std::string_view text, const JsonReadOptions& options) {
  return Reader(text, options).document();
}

// Copies well-formed UTF-8 unchanged and puts U+FFFD in place of malformed sequences, so it
// doesn't fail on bad input. One leading byte order mark is dropped.
std::string decodeUtf8Lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
  while (i < bytes.size()) {
    unsigned char lead = byte(i);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    // Expected continuation count and the allowed range of the second byte
    // (which excludes overlong forms, surrogates and values past U+10FFFF).
    std::size_t need = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      need = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      need = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      // Continuation bytes without a lead, C0, C1 and anything above F4 can't start a sequence;
      // each is replaced separately.
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool ok = true;
    for (std::size_t k = 0; k < need; ++k, ++j) {
      unsigned char lo = k == 0 ? low : 0x80, hi = k == 0 ? high : 0xBF;
      if (j >= bytes.size() || byte(j) < lo || byte(j) > hi) {
        ok = false;
        break;
      }
    }
    if (ok) {
      out.append(bytes.data() + i, need + 1);
    } else {
      // The maximal valid prefix is replaced by one U+FFFD.
      out += "\xEF\xBF\xBD";
    }
    // On failure j is at the byte that did not fit, which is then examined as a possible lead: E2
    // 82 41 gives one U+FFFD and then "A". As j is at least i + 1, the loop makes progress.
    i = j;
  }
  return out;
}

}  // namespace brisle::model
