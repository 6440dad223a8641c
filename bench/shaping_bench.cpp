// Paragraph preparation over 1 MB of mixed Latin text (about 170,000 words:
// short function words and Debian's wamerican-large list drawn with Zipf's
// law as in running text, English, German and French paragraphs, 20
// paragraph styles over the built-in fonts), beside a plain loop of hb_shape
// over the same segments. The difference between the two is what
// preparation adds to shaping: segmentation, bidi levels, hyphenation,
// itemisation with fallback, and the prefix sums.
//
// Every iteration starts cold: nothing prepared is kept, the hyphenators
// are registered anew, which empties the hyphenation word cache, and the
// shaper's word memo is emptied.

#include <benchmark/benchmark.h>
#include <hb.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "brisle/model/unicode/utf.h"
#include "brisle/typeset/fonts/bundled_font_files.h"
#include "brisle/typeset/fonts/bundled_fonts.h"
#include "brisle/typeset/hyphenation/hyphenation.h"
#include "brisle/typeset/hyphenation/hyphenation_loader.h"
#include "brisle/typeset/hyphenation/pattern_set.h"
#include "brisle/typeset/shaping/prepared_paragraph.h"
#include "brisle/typeset/shaping/shaping.h"

namespace {

using namespace brisle;
using namespace brisle::typeset;

constexpr std::size_t TEXT_BYTES = 1 << 20;
constexpr int STYLE_COUNT = 20;

// A small deterministic generator, so every run measures the same text.
struct Random {
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  std::uint32_t next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(state >> 33);
  }
  std::size_t below(std::size_t n) { return next() % n; }
  double unit() { return next() / 2147483648.0; }  // [0, 1) from 31 bits
};

// Word ranks drawn with Zipf's law (probability proportional to 1 / rank),
// the way words recur in running text.
class ZipfWords {
 public:
  explicit ZipfWords(std::vector<std::string> words, Random& random) : words_(std::move(words)) {
    // Ranks in a shuffled order, so that frequent words are not all from
    // the start of the alphabet.
    for (std::size_t i = words_.size(); i > 1; --i)
      std::swap(words_[i - 1], words_[random.below(i)]);
    double sum = 0;
    for (std::size_t rank = 1; rank <= words_.size(); ++rank)
      cumulative_.push_back(sum += 1.0 / static_cast<double>(rank));
  }
  bool empty() const { return words_.empty(); }
  const std::string& draw(Random& random) const {
    const double target = random.unit() * cumulative_.back();
    const auto at = std::lower_bound(cumulative_.begin(), cumulative_.end(), target);
    return words_[std::min<std::size_t>(at - cumulative_.begin(), words_.size() - 1)];
  }

 private:
  std::vector<std::string> words_;
  std::vector<double> cumulative_;
};

std::vector<std::string> dictionaryWords() {
  std::vector<std::string> words;
  std::ifstream in("/usr/share/dict/american-english-large");
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.find('\'') == std::string::npos) words.push_back(line);
  }
  return words;
}

// Running text is mostly short words: about every other word is one of
// these, which brings 1 MB to about 170,000 words.
const char* const COMMON_WORDS[] = {
    "the",  "of",   "and",   "to",   "in",    "a",     "is",   "that", "for",  "it",
    "as",   "was",  "with",  "be",   "by",    "on",    "not",  "he",   "this", "are",
    "or",   "his",  "from",  "at",   "which", "but",   "have", "an",   "had",  "they",
    "you",  "were", "their", "one",  "all",   "we",    "can",  "her",  "has",  "there",
    "been", "if",   "more",  "when", "will",  "would", "who",  "so",   "no",   "der",
    "die",  "und",  "das",   "ist",  "nicht", "mit",   "für",  "über", "le",   "la",
    "les",  "et",   "des",   "est",  "une",   "dans",  "où",   "été",  "très", "à"};

std::unique_ptr<HbFontRegistry> builtInRegistry() {
  auto registry = std::make_unique<HbFontRegistry>();
  loadBundledFonts(*registry, directoryFontLoader(bundledFontsDir()));
  return registry;
}

// The 20 paragraph styles: families, sizes, weights and the character
// features that change how text is shaped.
model::CharProps styleChar(int style) {
  static const char* const FAMILIES[] = {
      "Noto Sans", "Noto Serif",      "Liberation Sans", "Liberation Serif",
      "Carlito",   "Caladea",         "Gelasio",         "TeX Gyre Pagella",
      "Arial",     "Times New Roman", "Calibri",         "Cambria",
      "Georgia",   "Noto Sans Mono",  "Liberation Mono", "Palatino",
      "Noto Sans", "Noto Serif",      "Carlito",         "Gelasio"};
  static const char* const LANGS[] = {"en-US", "de", "fr"};
  model::CharProps props;
  props.fontFamily = FAMILIES[style];
  props.fontSize = 8 + style % 7;
  props.fontWeight = style % 5 == 1 ? 700 : 400;
  props.fontStyle = style % 6 == 2 ? model::FontStyle::Italic : model::FontStyle::Normal;
  props.tracking = style % 4 == 3 ? 20 : 0;
  props.kerning = style != 7;
  props.ligatures = style != 9;
  props.caps = style == 11 ? model::Caps::SmallCaps
                           : (style == 13 ? model::Caps::AllCaps : model::Caps::Normal);
  props.lang = LANGS[style % 3];
  return props;
}

model::ParagraphProps styleParagraph(int style) {
  model::ParagraphProps props;
  if (style == 4) props.dropCap = model::Value::object({{"lines", 3}, {"chars", 1}});
  if (style == 6) props.hyphenate = false;
  if (style == 8) props.direction = model::TextDirection::Ltr;
  return props;
}

struct Corpus {
  std::vector<ParagraphInput> paragraphs;
  std::size_t bytes = 0;
  std::size_t words = 0;
};

// Paragraphs of 40 to 160 words with sentence capitals and punctuation and
// now and then an italic or bold run, cycling through the styles.
const Corpus& corpus() {
  static const Corpus built = [] {
    Corpus c;
    Random random;
    const ZipfWords words(dictionaryWords(), random);
    if (words.empty()) return c;
    for (int paragraph = 0; c.bytes < TEXT_BYTES; ++paragraph) {
      const int style = paragraph % STYLE_COUNT;
      ParagraphInput input;
      input.props = styleParagraph(style);
      input.baseChar = styleChar(style);
      input.key = std::to_string(paragraph);
      std::vector<model::Value> runs;
      std::string text;
      const auto flush = [&](const model::CharProps& props) {
        if (text.empty()) return;
        runs.push_back(model::Value::object({{"text", text}}));
        input.runProps.push_back(props);
        c.bytes += text.size();
        text.clear();
      };
      const std::size_t count = 40 + random.below(121);
      bool sentenceStart = true;
      for (std::size_t w = 0; w < count; ++w) {
        std::string word = random.below(100) < 62
                               ? COMMON_WORDS[random.below(std::size(COMMON_WORDS))]
                               : words.draw(random);
        if (sentenceStart && word[0] >= 'a' && word[0] <= 'z') word[0] = char(word[0] - 32);
        sentenceStart = false;
        const bool emphasised = random.below(40) == 0;
        if (emphasised) {
          flush(input.baseChar);
          model::CharProps emphasis = input.baseChar;
          if (random.below(2)) {
            emphasis.fontStyle = model::FontStyle::Italic;
          } else {
            emphasis.fontWeight = 700;
          }
          text = word;
          flush(emphasis);
        } else {
          text += word;
        }
        ++c.words;
        if (w + 1 == count) {
          text += '.';
        } else {
          const std::size_t mark = random.below(20);
          text += mark == 0 ? ". " : (mark == 1 ? ", " : " ");
          sentenceStart = mark == 0;
        }
      }
      flush(input.baseChar);
      input.para = model::Value::object({{"runs", model::Value::array(std::move(runs))}});
      c.paragraphs.push_back(std::move(input));
    }
    return c;
  }();
  return built;
}

const std::vector<std::string> HYPHENATION_KEYS = {"en-us", "de", "fr"};

bool ready(benchmark::State& state) {
  if (corpus().paragraphs.empty()) {
    state.SkipWithError("install wamerican-large (scripts/setup)");
    return false;
  }
  return true;
}

// Registers the hyphenators of the corpus's languages anew, which empties
// the word cache.
void coldHyphenation() {
  static const std::vector<std::shared_ptr<const PatternSet>> patterns = [] {
    std::vector<std::shared_ptr<const PatternSet>> sets;
    for (const std::string& key : HYPHENATION_KEYS) {
      std::vector<std::uint8_t> bytes;
      DirectoryHyphenationLoader(defaultHyphenationDirectory())
          .fetch(key, [&bytes](std::vector<std::uint8_t> b, std::string) { bytes = std::move(b); });
      sets.push_back(std::make_shared<const PatternSet>(PatternSet::fromBytes(bytes)));
    }
    return sets;
  }();
  for (std::size_t i = 0; i < HYPHENATION_KEYS.size(); ++i)
    registerHyphenator(HYPHENATION_KEYS[i], makePatternHyphenator(patterns[i]));
}

void report(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus().bytes));
  state.counters["words"] = static_cast<double>(corpus().words);
  state.counters["paragraphs"] = static_cast<double>(corpus().paragraphs.size());
}

// Argument 0: a fresh font registry for every iteration (created outside
// the timing), so the registry's glyph and fallback memos and HarfBuzz's
// lazily built font tables start cold; 1: one registry for all iterations,
// as in an editor that has been running for a while.
enum RegistryUse { FRESH_REGISTRY = 0, LOADED_REGISTRY = 1 };

void label(benchmark::State& state) {
  state.SetLabel(state.range(0) == FRESH_REGISTRY ? "fresh registry" : "loaded registry");
}

void BM_PrepareParagraphs(benchmark::State& state) {
  if (!ready(state)) return;
  const Corpus& c = corpus();
  std::unique_ptr<HbFontRegistry> registry = builtInRegistry();
  std::size_t segments = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (state.range(0) == FRESH_REGISTRY) registry = builtInRegistry();
    coldHyphenation();
    clearWordShapes();
    state.ResumeTiming();
    for (const ParagraphInput& input : c.paragraphs)
      segments += prepareParagraph(*registry, input).segments.size();
  }
  benchmark::DoNotOptimize(segments);
  report(state);
  label(state);
}
BENCHMARK(BM_PrepareParagraphs)
    ->Arg(FRESH_REGISTRY)
    ->Arg(LOADED_REGISTRY)
    ->Unit(benchmark::kMillisecond);

// One shaping call as preparation makes it: face, code points, direction,
// script, language and features.
struct RawRun {
  std::string fontId;
  std::vector<std::uint32_t> codePoints;
  hb_direction_t direction = HB_DIRECTION_LTR;
  hb_script_t script = HB_SCRIPT_LATIN;
  hb_language_t language = nullptr;
  std::vector<hb_feature_t> features;
};

const std::vector<RawRun>& rawRuns() {
  static const std::vector<RawRun> runs = [] {
    std::vector<RawRun> list;
    const std::unique_ptr<HbFontRegistry> registry = builtInRegistry();
    for (const ParagraphInput& input : corpus().paragraphs) {
      const PreparedParagraph prepared = prepareParagraph(*registry, input);
      for (const ShapedSegment& segment : prepared.segments) {
        if (segment.cps.empty()) continue;
        RawRun run;
        run.fontId = segment.fontId;
        run.codePoints.assign(segment.cps.begin(), segment.cps.end());
        run.direction = segment.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR;
        run.script = hb_script_from_string(segment.script.c_str(), -1);
        run.language = hb_language_from_string(segment.lang.c_str(), -1);
        for (const auto& [tag, value] : segment.features) {
          run.features.push_back({hb_tag_from_string(tag.c_str(), -1), value,
                                  HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END});
        }
        list.push_back(std::move(run));
      }
    }
    return list;
  }();
  return runs;
}

void BM_RawShaping(benchmark::State& state) {
  if (!ready(state)) return;
  const std::vector<RawRun>& runs = rawRuns();
  std::unique_ptr<HbFontRegistry> registry;
  std::vector<hb_font_t*> fonts;
  const auto useRegistry = [&] {
    registry = builtInRegistry();
    fonts.clear();
    for (const RawRun& run : runs)
      fonts.push_back(registry->record(run.fontId).hbFont.get());
  };
  useRegistry();
  hb_buffer_t* buffer = hb_buffer_create();
  std::size_t glyphs = 0;
  for (auto _ : state) {
    if (state.range(0) == FRESH_REGISTRY) {
      state.PauseTiming();
      useRegistry();
      state.ResumeTiming();
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const RawRun& run = runs[i];
      hb_buffer_clear_contents(buffer);
      hb_buffer_add_codepoints(buffer, run.codePoints.data(),
                               static_cast<int>(run.codePoints.size()), 0, -1);
      hb_buffer_set_direction(buffer, run.direction);
      hb_buffer_set_script(buffer, run.script);
      hb_buffer_set_language(buffer, run.language);
      hb_shape(fonts[i], buffer, run.features.data(), static_cast<unsigned>(run.features.size()));
      glyphs += hb_buffer_get_length(buffer);
    }
  }
  hb_buffer_destroy(buffer);
  benchmark::DoNotOptimize(glyphs);
  report(state);
  label(state);
}
BENCHMARK(BM_RawShaping)->Arg(FRESH_REGISTRY)->Arg(LOADED_REGISTRY)->Unit(benchmark::kMillisecond);

}  // namespace
