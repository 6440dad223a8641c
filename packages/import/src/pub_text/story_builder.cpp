/*
 * Turns a story's UTF-16 text into paragraph values made of a style id, properties and runs.
 * StoryWalker::walk goes through the text once and gathers characters into runs_; at each carriage
 * return finishParagraph converts symbol fonts, joins like runs and empties the list for the next
 * paragraph. Objects and field ranges are looked up by story-relative index, while formatting
 * lookups add the story's start. walk moves its result out, so a walker serves one story.
 * buildStoryParagraphs keeps the result for empty stories in a cache.
 */
#include "pub_text/story_builder.h"

#include <algorithm>
#include <optional>
#include <string>

#include "brisle/model/text.h"
#include "compound/utf16_text.h"
#include "pub_text/symbol_fonts.h"

namespace brisle::import::quill {

namespace {

using model::Value;

constexpr const char* INLINE_UNRESOLVED_MESSAGE = "Some inline objects in text could not be found.";
constexpr const char* CONTROL_CHAR_MESSAGE =
    "Some unsupported control characters in text were removed.";

struct PendingRun {
  std::u32string text;
  CharFormattingPtr formatting;
  std::optional<std::string> field;
  std::optional<std::string> inlineShapeId;
  bool isObject = false;
  // The field range the run came from, for appending its later characters.
  std::optional<std::size_t> fieldRange;
  // Set when the run's symbol font was converted: the font it takes instead
  // (empty to drop the font).
  std::optional<std::string> replacedFont;

  // Only plain runs take in further text or merge with neighbours. Object runs stay single, and
  // field runs grow only under the test in addFieldRun.
  bool isPlain() const { return !field && !isObject; }
};

// Stands in wherever no formatting is recorded, so that a run's formatting pointer is never null
// and can be dereferenced without a check.
const CharFormattingPtr& noFormatting() {
  static const CharFormattingPtr none = std::make_shared<CharFormatting>();
  return none;
}

bool sameFormatting(const CharFormattingPtr& a, const CharFormattingPtr& b) {
  // Equal pointers settle the common case without comparing contents; both must be non-null.
  return a == b || *a == *b;
}

std::string fontNameOf(const PendingRun& run) {
  return std::string(run.formatting->props["fontName"].asStringView());
}

// An object run is left out because its character is an anchor, not a glyph of the font.
bool isSymbolFontRun(const PendingRun& run) {
  return !run.isObject && symbolFontOf(fontNameOf(run)).has_value();
}

std::string utf8Of(const std::u32string& text) {
  std::string out;
  for (const char32_t c : text)
    out += model::toUtf8(c);
  return out;
}

class StoryWalker {
 public:
  StoryWalker(const StoryText& story, const StoryFormatting& formatting)
      : story_(story), formatting_(formatting) {}

  std::vector<Value> walk();

 private:
  CharFormattingPtr charsAt(std::size_t index) const {
    const auto& found = formatting_.chars.at(story_.start + index);
    return found ? found : noFormatting();
  }
  std::optional<std::size_t> fieldRangeAt(std::size_t index) const;
  void addObjectRun(char32_t c, std::size_t index, CharFormattingPtr formatting);
  void addFieldRun(char32_t c, std::size_t index, std::optional<std::size_t> range,
                   CharFormattingPtr formatting);
  void addText(char32_t c, CharFormattingPtr formatting);
  void finishParagraph(std::size_t index);
  void convertSymbolFonts();
  static Value propsOf(const PendingRun& run);
  Value runValue(const PendingRun& run, const Value& props) const;

  const StoryText& story_;
  const StoryFormatting& formatting_;
  std::vector<PendingRun> runs_;
  std::vector<Value> paragraphs_;
  bool controlReported_ = false;
};

std::optional<std::size_t> StoryWalker::fieldRangeAt(std::size_t index) const {
  // Ranges are sorted by start; the candidate is the last one starting at or
  // before the character.
  const auto& ranges = story_.fieldRanges;
  auto found = std::upper_bound(ranges.begin(), ranges.end(), index,
                                [](std::size_t i, const auto& range) { return i < range.first; });
  if (found == ranges.begin()) return std::nullopt;
  --found;
  // With ranges [2, 5) and [8, 10), index 9 steps back to the second range and returns 1, while
  // index 6 steps back to the first, lies past its end and has no field.
  if (index >= found->second) return std::nullopt;
  return static_cast<std::size_t>(found - ranges.begin());
}

void StoryWalker::addObjectRun(char32_t c, std::size_t index, CharFormattingPtr formatting) {
  PendingRun run;
  run.text.push_back(c);
  run.formatting = std::move(formatting);
  run.isObject = true;
  const auto object = story_.objects.find(static_cast<std::uint32_t>(index));
  if (object != story_.objects.end() && formatting_.context.resolveInlineObject) {
    run.inlineShapeId = formatting_.context.resolveInlineObject(object->second);
  }
  // An index without an object, an absent resolver and a failed lookup all end here. The run is
  // still added, so the anchor keeps its place in the text.
  if (!run.inlineShapeId) {
    formatting_.context.report.add(ReportSeverity::Approx, "text.inlineObject.unresolved",
                                   INLINE_UNRESOLVED_MESSAGE);
  }
  runs_.push_back(std::move(run));
}

void StoryWalker::addFieldRun(char32_t c, std::size_t index, std::optional<std::size_t> range,
                              CharFormattingPtr formatting) {
  // A character joins the last run only if both lie in the same range with equal formatting. A
  // field character outside the ranges has no range to compare, so it gets a run of its own.
  if (range && !runs_.empty()) {
    PendingRun& last = runs_.back();
    if (last.field && last.fieldRange == range && index > story_.fieldRanges[*range].first &&
        sameFormatting(last.formatting, formatting)) {
      last.text.push_back(c);
      return;
    }
  }
  PendingRun run;
  run.text.push_back(c);
  run.formatting = std::move(formatting);
  // The first character alone decides the kind of field; characters appended later do not change
  // it.
  run.field = c == U'#' ? "pageNumber" : "other";
  run.fieldRange = range;
  runs_.push_back(std::move(run));
}

void StoryWalker::addText(char32_t c, CharFormattingPtr formatting) {
  if (!runs_.empty() && runs_.back().isPlain() &&
      sameFormatting(runs_.back().formatting, formatting)) {
    runs_.back().text.push_back(c);
    return;
  }
  PendingRun run;
  run.text.push_back(c);
  run.formatting = std::move(formatting);
  runs_.push_back(std::move(run));
}

std::vector<Value> StoryWalker::walk() {
  const std::u16string_view text = story_.text;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Keeps the position of the first unit for the lookups, since i moves on when a surrogate pair
    // is read.
    const std::size_t index = i;
    char32_t c = text[i];
    CharFormattingPtr chars = charsAt(index);
    // Tested before objects and fields, so a carriage return ends the paragraph even inside a
    // field range.
    if (c == U'\r') {
      // A paragraph without characters still gets one run with empty text, which carries the
      // formatting of its carriage return.
      if (runs_.empty()) {
        PendingRun empty;
        empty.formatting = chars;
        runs_.push_back(std::move(empty));
      }
      finishParagraph(index);
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // For example, D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    // Comes before the field test, so an anchor inside a field range stays an object.
    if (c == model::FIELD || chars->specialKind == SPECIAL_OBJECT_ANCHOR) {
      addObjectRun(c, index, std::move(chars));
      continue;
    }
    const auto range = fieldRangeAt(index);
    if (chars->specialKind == SPECIAL_FIELD || range) {
      addFieldRun(c, index, range, std::move(chars));
      continue;
    }
    // Only plain text gets this far; object and field characters keep their codes.
    switch (c) {
      case U'\t':
      case U'\f':
        break;
      case U'\n':
      case U'\v':
        c = model::LINE_BREAK;
        break;
      case 0x0E:
        c = model::COLUMN_BREAK;
        break;
      case 0x1E:
        c = U'\u2011';
        break;
      case 0x1F:
        c = model::SOFT_HYPHEN;
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          if (!controlReported_) {
            formatting_.context.report.add(ReportSeverity::Approx, "text.controlChar",
                                           CONTROL_CHAR_MESSAGE);
            controlReported_ = true;
          }
          // Continues the loop over the text, not just the switch, so the character never reaches
          // addText.
          continue;
        }
        break;
    }
    addText(c, std::move(chars));
  }
  // Text after the last carriage return forms a paragraph formatted from the story's last
  // character. When the text ends in a carriage return, runs_ is empty and no extra paragraph
  // follows.
  if (!runs_.empty()) finishParagraph(text.empty() ? 0 : text.size() - 1);
  // Reached when the text is empty or held nothing but removed characters. The result therefore
  // has at least one paragraph, which lets buildStoryParagraphs read an empty cache as not yet
  // filled.
  if (paragraphs_.empty()) {
    PendingRun empty;
    empty.formatting = noFormatting();
    runs_.push_back(std::move(empty));
    finishParagraph(0);
  }
  return std::move(paragraphs_);
}

// Converts each run as a whole or not at all, because its text and font have to change together:
// old codes in a new font would show the wrong characters.
void StoryWalker::convertSymbolFonts() {
  auto& report = formatting_.context.report;
  for (std::size_t r = 0; r < runs_.size(); ++r) {
    PendingRun& run = runs_[r];
    if (!isSymbolFontRun(run)) continue;
    const std::string font = fontNameOf(run);
    const SymbolFont symbolFont = *symbolFontOf(font);
    std::u32string converted;
    bool unmapped = false;
    bool visible = false;
    for (char32_t c : run.text) {
      // Symbol characters may be stored in the private use area; 0xF0B7 becomes 0xB7 before the
      // lookup.
      if (c >= 0xF020 && c <= 0xF0FF) c -= 0xF000;
      if (c < 0x20 || c == model::FIELD || c == model::LINE_BREAK) {
        converted.push_back(c);
        continue;
      }
      const char32_t mapped = symbolToUnicode(symbolFont, c);
      if (mapped == 0) {
        unmapped = true;
        // One character without an equivalent is enough to give up the run; the part already
        // converted is thrown away.
        break;
      }
      if (mapped != U' ') visible = true;
      converted.push_back(mapped);
    }
    if (unmapped) {
      report.add(ReportSeverity::Approx, "text.symbolFont.unmapped",
                 "Some " + font + " characters have no Unicode equivalent and need the " + font +
                     " font to display.");
      continue;
    }
    // A run of nothing but spaces is converted without a report.
    if (visible) {
      report.add(ReportSeverity::Info, "text.symbolFont.mapped",
                 font + " symbols were converted to Unicode characters.");
    }
    run.text = std::move(converted);
    // The converted characters read best in the font of the text around them.
    std::string replacement;
    // Looks back from the nearest run first, and forward only if that finds nothing. A symbol run
    // between Arial and Times text takes Arial. The decrement inside the test lets the unsigned
    // index stop at 0.
    for (std::size_t before = r; before-- > 0;) {
      const PendingRun& other = runs_[before];
      // Earlier runs may have been converted already, and then their new font counts. Later runs
      // have not been reached yet, so the loop below uses their own names.
      const std::string name = other.replacedFont ? *other.replacedFont : fontNameOf(other);
      if (!name.empty() && !symbolFontOf(name)) {
        replacement = name;
        break;
      }
    }
    for (std::size_t after = r + 1; replacement.empty() && after < runs_.size(); ++after) {
      const std::string name = fontNameOf(runs_[after]);
      if (!name.empty() && !symbolFontOf(name)) replacement = name;
    }
    // Set even when no font was found: an empty name makes propsOf drop the font, while an unset
    // one would keep the symbol font.
    run.replacedFont = replacement;
  }
}

Value StoryWalker::runValue(const PendingRun& run, const Value& props) const {
  model::ObjectBuilder record;
  record.set("text", utf8Of(run.text)).set("styleId", nullptr).set("props", props);
  if (run.field) record.set("field", *run.field);
  if (run.inlineShapeId) record.set("inlineShapeId", *run.inlineShapeId);
  return std::move(record).build();
}

Value StoryWalker::propsOf(const PendingRun& run) {
  const Value& props = run.formatting->props;
  if (!run.replacedFont) return props;
  return run.replacedFont->empty() ? props.without("fontName")
                                   : props.with("fontName", *run.replacedFont);
}

// Builds one paragraph from runs_, taking its paragraph formatting from the character at the given
// story-relative index. Symbol fonts are converted first because that changes the properties
// compared below.
void StoryWalker::finishParagraph(std::size_t index) {
  convertSymbolFonts();
  // Neighbours that came out alike become one run; texts are joined in
  // place so that a long paragraph of alternating records stays linear.
  std::vector<std::pair<PendingRun, Value>> merged;
  merged.reserve(runs_.size());
  for (auto& run : runs_) {
    Value props = propsOf(run);
    // Compares the final properties, not the formatting records. An Arial run, a symbol run
    // converted to Arial and another Arial run become one if their other properties agree.
    if (!merged.empty() && merged.back().first.isPlain() && run.isPlain() &&
        merged.back().second == props) {
      merged.back().first.text += run.text;
      continue;
    }
    merged.emplace_back(std::move(run), std::move(props));
  }
  runs_.clear();
  if (merged.size() > 1 && merged.front().first.text.empty()) merged.erase(merged.begin());
  std::vector<Value> values;
  values.reserve(merged.size());
  for (const auto& [run, props] : merged)
    values.push_back(runValue(run, props));

  const auto& para = formatting_.paras.at(story_.start + index);
  Value styleId;
  Value props = Value::object();
  if (para) {
    props = para->props;
    // The index must be below styleCount: with 5 styles, 4 is accepted and 5 leaves styleId unset.
    // The id is the index as text, like the keys readStyleSheet creates.
    if (para->styleIndex && *para->styleIndex < formatting_.styleCount)
      styleId = std::to_string(*para->styleIndex);
  }
  paragraphs_.push_back(Value::object(
      {{"styleId", styleId}, {"props", props}, {"runs", Value::array(std::move(values))}}));
}

}  // namespace

std::vector<Value> buildStoryParagraphs(const StoryText& story, const StoryFormatting& formatting) {
  if (!story.text.empty()) return StoryWalker(story, formatting).walk();
  EmptyStoryCache& cache = formatting.emptyStories;
  const ParaFormatting* para = formatting.paras.at(story.start).get();
  // The cache holds one entry, identified by the address of the paragraph formatting, which must
  // stay alive while the cache is in use. A null address is a valid key, so emptiness is tested as
  // well. Character formatting plays no part, since walk gives an empty story a run without
  // formatting.
  if (cache.paragraphs.empty() || cache.formatting != para) {
    cache.paragraphs = StoryWalker(story, formatting).walk();
    cache.formatting = para;
  }
  return cache.paragraphs;
}

}  // namespace brisle::import::quill
