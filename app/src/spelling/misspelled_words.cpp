// The words of a story and their languages, checked against the loaded
// dictionaries.

#include <set>

#include "brisle/editor/spelling.h"
#include "brisle/model/styles.h"
#include "brisle/model/text.h"
#include "brisle/model/text_services.h"
#include "brisle/model/unicode/utf.h"

namespace brisle::editor {

namespace {

using model::Value;

// An invisible break hint inside a word; dictionaryForm removes it before the lookup.
constexpr char16_t SOFT_HYPHEN = 0x00AD;
// The object replacement character, which takes the place of a whole field run in the text.
constexpr char16_t FIELD = 0xFFFC;

// One paragraph as UTF-16 text with the language of each run.
struct ParagraphWords {
  std::u16string text;
  std::string lang;  // the paragraph's own language
  struct Span {
    std::size_t start;
    std::string lang;
  };
  std::vector<Span> spans;  // in text order

  // The last span starting at or before the offset decides. With spans at 0 (en) and 6 (fr),
  // offset 5 gives en and offset 6 gives fr. Without spans the paragraph's language holds.
  // Stopping at the first later span relies on the spans being in text order.
  const std::string& langAt(std::size_t offset) const {
    const std::string* found = &lang;
    for (const Span& span : spans) {
      if (span.start > offset) break;
      found = &span.lang;
    }
    return *found;
  }
};

ParagraphWords paragraphWords(const Value& doc, const Value& paragraph) {
  ParagraphWords out;
  const model::CharProps paragraphChar = model::resolveParagraphCharProps(doc, paragraph);
  out.lang = paragraphChar.lang;
  for (const Value& run : paragraph["runs"].elements()) {
    const std::size_t start = out.text.size();
    if (model::isFieldRun(run)) {
      // A field adds one unit whatever it would display, so the text on either side of it is not
      // joined into one word.
      out.text += FIELD;
    } else {
      out.text += model::unicode::utf8ToUtf16(run["text"].asStringView());
    }
    // Empty runs add no span; otherwise two spans could share a start, and langAt would take the
    // later one.
    if (out.text.size() > start)
      out.spans.push_back({start, model::resolveRunProps(doc, paragraphChar, run).lang});
  }
  return out;
}

// Words with digits, such as "A4", and words touching a field are skipped, since a dictionary
// cannot judge them.
bool checkable(std::u16string_view word) {
  for (const char16_t c : word)
    if ((c >= u'0' && c <= u'9') || c == FIELD) return false;
  return !word.empty();
}

// The word as the dictionary sees it: without soft hyphens.
std::string dictionaryForm(std::u16string_view word) {
  std::u16string cleaned;
  for (const char16_t c : word)
    if (c != SOFT_HYPHEN) cleaned += c;
  return model::unicode::utf16ToUtf8(cleaned);
}

// Words are cut using the paragraph's language, but each is checked in the language of the run
// where it starts.
void checkParagraph(const Value& doc, const Value& paragraph, std::size_t para,
                    const SpellChecker& checker, std::vector<MisspelledWord>& out) {
  const ParagraphWords words = paragraphWords(doc, paragraph);
  if (words.text.empty()) return;
  for (const model::WordSegment& segment :
       model::textServices().wordSegments(words.text, words.lang)) {
    // Segments reaching past the text are dropped before substr uses their offsets.
    if (!segment.wordLike || segment.end > words.text.size()) continue;
    const std::u16string_view word =
        std::u16string_view(words.text).substr(segment.start, segment.end - segment.start);
    if (!checkable(word)) continue;
    const std::string key = checker.keyFor(words.langAt(segment.start));
    // No key, or a dictionary not yet loaded, means the word goes unreported. dictionariesNeeded
    // lists the keys still to be loaded.
    if (key.empty() || !checker.loaded(key)) continue;
    std::string text = dictionaryForm(word);
    // The offsets count UTF-16 units of the paragraph, soft hyphens included, so the range can be
    // longer than the cleaned word stored with it.
    if (!checker.isCorrect(text, key))
      out.push_back({para, segment.start, segment.end, std::move(text), key});
  }
}

}  // namespace

// Languages are collected first and mapped to keys second, so each language is looked up once and
// languages that share a dictionary give a single key.
std::vector<std::string> dictionariesNeeded(const Value& doc, const Value& story,
                                            const SpellChecker& checker) {
  std::set<std::string> langs;
  for (const Value& paragraph : story["paragraphs"].elements()) {
    const ParagraphWords words = paragraphWords(doc, paragraph);
    langs.insert(words.lang);
    for (const ParagraphWords::Span& span : words.spans)
      langs.insert(span.lang);
  }
  std::set<std::string> keys;
  for (const std::string& lang : langs) {
    const std::string key = checker.keyFor(lang);
    if (!key.empty() && !checker.loaded(key)) keys.insert(key);
  }
  return {keys.begin(), keys.end()};
}

std::vector<MisspelledWord> misspelledWords(const Value& doc, const Value& story,
                                            const SpellChecker& checker) {
  std::vector<MisspelledWord> out;
  const auto& paragraphs = story["paragraphs"].elements();
  for (std::size_t para = 0; para < paragraphs.size(); ++para)
    checkParagraph(doc, paragraphs[para], para, checker, out);
  return out;
}

const std::vector<MisspelledWord>& MisspellingCache::words(const Value& doc, const Value& story,
                                                           const SpellChecker& checker) {
  if (story.sameNode(story_) && checker.generation() == generation_) return words_;
  // Word languages are resolved through the document as well as the paragraph, so paragraph
  // results are reused only while these three nodes and the checker's generation are unchanged.
  const Value styles[3] = {doc["paragraphStyles"], doc["characterStyles"], doc["meta"]};
  bool stylesSame = checker.generation() == generation_;
  for (int i = 0; i < 3; ++i)
    stylesSame = stylesSame && styles[i].sameNode(styles_[i]);
  // Paragraphs are looked up by node: an unchanged paragraph keeps its words
  // wherever it moved.
  std::vector<Entry> previous = stylesSame ? std::move(paragraphs_) : std::vector<Entry>();
  // The vector may just have been moved from; clearing puts it in a known empty state before it is
  // refilled.
  paragraphs_.clear();
  words_.clear();
  const auto& list = story["paragraphs"].elements();
  std::size_t hint = 0;
  for (std::size_t para = 0; para < list.size(); ++para) {
    Entry entry{list[para], {}};
    bool found = false;
    // The search starts just after the last match, so paragraphs in their old order are found at
    // the first try. From [A, B, C] to [A, X, B, C], only X goes through the whole list, and B is
    // then found at once. With no previous entries the loop never runs, so the modulo never
    // divides by zero.
    for (std::size_t tried = 0; tried < previous.size() && !found; ++tried) {
      Entry& candidate = previous[(hint + tried) % previous.size()];
      if (!candidate.paragraph.isNull() && candidate.paragraph.sameNode(list[para])) {
        entry.words = std::move(candidate.words);
        // Blanked because its words have been moved out; a second paragraph with the same node
        // must not pick up the empty remains, and is checked anew.
        candidate.paragraph = Value();
        hint = (hint + tried + 1) % previous.size();
        found = true;
      }
    }
    // The 0 is a placeholder: cached words do not depend on the paragraph's position, and the loop
    // below fills in the real index.
    if (!found) checkParagraph(doc, list[para], 0, checker, entry.words);
    // Copied, so the cached entry keeps its words for the next call.
    for (MisspelledWord word : entry.words) {
      word.para = para;
      words_.push_back(std::move(word));
    }
    paragraphs_.push_back(std::move(entry));
  }
  // Recorded once the lists are rebuilt, for the next call to compare against. The returned
  // reference is to the cache's own list, which the next rebuild overwrites.
  story_ = story;
  for (int i = 0; i < 3; ++i)
    styles_[i] = styles[i];
  generation_ = checker.generation();
  return words_;
}

}  // namespace brisle::editor
