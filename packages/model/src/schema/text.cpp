/*
 * Measures, joins and normalises the text of paragraphs, which is stored as UTF-8 in runs but
 * addressed by UTF-16 offsets. The length and index functions translate between the two, and the
 * position functions build on them to order positions and bring them into range. Normalising drops
 * empty runs and merges neighbours that look alike, while leaving field runs whole and keeping at
 * least one run per paragraph.
 */
#include "brisle/model/text.h"

#include <algorithm>

#include "brisle/model/unicode/utf.h"

namespace brisle::model {

namespace {

bool isContinuationByte(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// UTF-16 code units of the character that starts with this lead byte.
std::size_t unitsOfLead(unsigned char lead) {
  // Lead bytes from 0xF0 begin four-byte sequences, whose code points lie above U+FFFF and take a
  // surrogate pair in UTF-16.
  return lead >= 0xF0 ? 2 : 1;
}

const Value& runsOf(const Value& paragraph) {
  return paragraph["runs"];
}

}  // namespace

// The kind is used as an index unchecked, so the name table must follow the order of the enum.
std::string_view fieldKindName(FieldKind kind) {
  return FIELD_KIND_NAMES[static_cast<std::size_t>(kind)];
}

std::optional<FieldKind> parseFieldKind(std::string_view name) {
  for (std::size_t i = 0; i < FIELD_KIND_NAMES.size(); ++i) {
    if (FIELD_KIND_NAMES[i] == name) return static_cast<FieldKind>(i);
  }
  return std::nullopt;
}

std::string toUtf8(char32_t cp) {
  std::string out;
  unicode::appendUtf8(out, cp);
  return out;
}

// Counts from lead bytes alone without decoding, which presumes valid UTF-8. Characters of 1, 2
// and 4 bytes add 1, 1 and 2 units.
std::size_t utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (char c : utf8) {
    auto byte = static_cast<unsigned char>(c);
    if (!isContinuationByte(byte)) units += unitsOfLead(byte);
  }
  return units;
}

std::size_t utf8IndexOfUtf16(std::string_view utf8, std::size_t utf16Offset) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    auto byte = static_cast<unsigned char>(utf8[i]);
    if (isContinuationByte(byte)) continue;
    std::size_t next = units + unitsOfLead(byte);
    // An offset inside a surrogate pair gives the start of that character. For "a", a four-byte
    // character and "b", offsets 1 and 2 both give byte 1, and offset 3 gives byte 5.
    if (next > utf16Offset) return i;
    units = next;
  }
  return utf8.size();
}

std::string paragraphText(const Value& paragraph) {
  std::string text;
  for (const Value& run : runsOf(paragraph).elements())
    text += run["text"].asString();
  return text;
}

std::size_t paragraphLength(const Value& paragraph) {
  std::size_t length = 0;
  for (const Value& run : runsOf(paragraph).elements())
    length += utf16Length(run["text"].asString());
  return length;
}

std::string storyText(const Value& story) {
  std::string text;
  bool first = true;
  for (const Value& paragraph : story["paragraphs"].elements()) {
    // The separator goes between paragraphs, so empty paragraphs still count and there is no
    // trailing newline.
    if (!first) text += '\n';
    first = false;
    text += paragraphText(paragraph);
  }
  return text;
}

int comparePositions(const TextPosition& a, const TextPosition& b) {
  if (a.para != b.para) return a.para < b.para ? -1 : 1;
  if (a.offset != b.offset) return a.offset < b.offset ? -1 : 1;
  return 0;
}

OrderedPositions orderPositions(const TextPosition& a, const TextPosition& b) {
  if (comparePositions(a, b) <= 0) return {a, b};
  return {b, a};
}

TextPosition clampPosition(const Value& story, const TextPosition& position) {
  const Value& paragraphs = story["paragraphs"];
  if (paragraphs.empty()) return {};
  // The paragraph is clamped first because the offset limit depends on it. In a three-paragraph
  // story, {9, 2} becomes {2, 2} if the last paragraph has at least two units.
  std::size_t para = std::min(position.para, paragraphs.size() - 1);
  return {para, std::min(position.offset, paragraphLength(paragraphs[para]))};
}

TextPosition storyEnd(const Value& story) {
  const Value& paragraphs = story["paragraphs"];
  if (paragraphs.empty()) return {};
  std::size_t last = paragraphs.size() - 1;
  return {last, paragraphLength(paragraphs[last])};
}

bool isFieldRun(const Value& run) {
  return run["field"].isString();
}

namespace {

// Decides whether two runs may merge. A link on only one side, or two different links, keeps them
// apart even when style and props agree.
bool formatsAlike(const Value& a, const Value& b) {
  if (a["styleId"] != b["styleId"]) return false;
  const Value* linkA = a.find("link");
  const Value* linkB = b.find("link");
  if ((linkA == nullptr) != (linkB == nullptr)) return false;
  if (linkA && *linkA != *linkB) return false;
  return equivalent(a["props"], b["props"]);
}

Value emptyRunLike(const Value& run) {
  return Value::object({{"text", ""},
                        {"styleId", run["styleId"]},
                        {"props", run["props"].isObject() ? run["props"] : Value::object()}});
}

}  // namespace

// Returns the given paragraph itself when nothing needs to change. Alike runs "ab", "" and "cd"
// become a single "abcd".
Value normalizeRuns(const Value& paragraph) {
  const Value& runs = runsOf(paragraph);
  std::vector<Value> kept;
  kept.reserve(runs.size());
  bool changed = !runs.isArray();
  for (const Value& run : runs.elements()) {
    bool field = isFieldRun(run);
    // Field runs are exempt from dropping and merging, since their text may be empty and each must
    // remain its own run.
    if (!field && run["text"].asString().empty()) {
      changed = true;
      continue;
    }
    if (!field && !kept.empty() && !isFieldRun(kept.back()) && formatsAlike(kept.back(), run)) {
      kept.back() =
          kept.back().with("text", kept.back()["text"].asString() + run["text"].asString());
      changed = true;
      continue;
    }
    kept.push_back(run);
  }
  if (kept.empty()) {
    // A single empty run is already the normal form of an empty paragraph. Otherwise the first
    // run's style and props survive in the replacement, though not its link.
    if (runs.size() == 1 && runs[0]["text"].asString().empty()) return paragraph;
    kept.push_back(runs.empty() ? emptyRunLike(Value::object()) : emptyRunLike(runs[0]));
    changed = true;
  }
  if (!changed) return paragraph;
  return paragraph.with("runs", Value::array(std::move(kept)));
}

}  // namespace brisle::model
