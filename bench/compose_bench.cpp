// Composition and line setting. A 2,000-word paragraph composed with the
// optimal composer, justified and ragged, beside the greedy composer over
// the same text; and a story of 1,000 paragraphs of 40 to 120 words each
// composed and set line by line (content and set line for every line), per
// paragraph. Paragraphs are prepared once, outside the timing, with the
// built-in 10 pt Noto Sans; no hyphenation patterns are loaded, so there
// are no hyphenation points.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "brisle/typeset/compose/prepared_composer.h"
#include "brisle/typeset/fonts/bundled_font_files.h"
#include "brisle/typeset/fonts/bundled_fonts.h"
#include "brisle/typeset/lines/line_setting.h"
#include "brisle/typeset/shaping/prepared_paragraph.h"

namespace {

using namespace brisle;
using namespace brisle::typeset;

// Serves as the width of every line for both composers and as the right edge when lines are set,
// so changing it shifts the line counts and timings of all the benchmarks here together.
constexpr double MEASURE = 300;

// A linear congruential generator whose multiplication and addition wrap modulo 2^64. The seed is
// fixed, so every fresh instance yields the same sequence and each run of the program measures the
// same text.
struct Random {
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  std::uint32_t next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // The low bits of a generator with a power-of-two modulus repeat after short periods, so only
    // the top 31 bits are used.
    return static_cast<std::uint32_t>(state >> 33);
  }
  // n must not be zero; the result lies between 0 and n - 1.
  std::size_t below(std::size_t n) { return next() % n; }
};

const char* const WORDS[] = {
    "the",         "of",          "and",      "to",        "in",        "a",       "is",
    "that",        "for",         "it",       "as",        "was",       "with",    "be",
    "typesetting", "paragraph",   "composer", "measure",   "justified", "ragged",  "hyphen",
    "spacing",     "publication", "frame",    "column",    "baseline",  "leading", "kerning",
    "optimal",     "greedy",      "breaking", "lines",     "into",      "boxes",   "glue",
    "penalties",   "demerits",    "fitness",  "tolerance", "stretch",   "shrink",  "width"};

// Takes one draw from the generator per word, so successive calls on the same generator give
// different texts. The period joins the last word without a space, and a count of 0 gives just the
// period.
std::string words(Random& random, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += ' ';
    text += WORDS[random.below(sizeof(WORDS) / sizeof(WORDS[0]))];
  }
  text += '.';
  return text;
}

// The first call loads the fonts and later calls return the same registry. The benchmarks prepare
// their text before their loops, so loading stays out of the timing.
const HbFontRegistry& fonts() {
  static const std::unique_ptr<HbFontRegistry> registry = [] {
    auto loaded = std::make_unique<HbFontRegistry>();
    loadBundledFonts(*loaded, directoryFontLoader(bundledFontsDir()));
    return loaded;
  }();
  return *registry;
}

PreparedParagraph prepare(const std::string& text, model::TextAlign align) {
  ParagraphInput input;
  input.para = model::Value::object(
      {{"runs", model::Value::array({model::Value::object({{"text", text}})})}});
  input.props.align = align;
  input.baseChar.fontSize = 10;
  input.baseChar.lang = "en-US";
  // This copies baseChar, so it has to come after the size and language are set. One entry goes
  // with the single run above.
  input.runProps = {input.baseChar};
  input.key = "bench";
  return prepareParagraph(fonts(), input);
}

// The first call builds both paragraphs, whichever one is asked for. Each starts from its own
// fresh generator, so the two hold the same 2,000 words and differ only in alignment. Any
// alignment other than Justify gets the ragged one.
const PreparedParagraph& longParagraph(model::TextAlign align) {
  static PreparedParagraph justified = [] {
    Random random;
    return prepare(words(random, 2000), model::TextAlign::Justify);
  }();
  static PreparedParagraph ragged = [] {
    Random random;
    return prepare(words(random, 2000), model::TextAlign::Start);
  }();
  return align == model::TextAlign::Justify ? justified : ragged;
}

void composeLong(benchmark::State& state, model::TextAlign align) {
  const PreparedParagraph& prepared = longParagraph(align);
  // Built once before the loop, so the cost of making the options is not part of the time, unlike
  // in the story benchmark.
  OptimalOptions options{justification(prepared.props), hyphenWidthFunction(fonts(), prepared)};
  std::size_t lines = 0;
  for (auto _ : state) {
    auto breaks = composeOptimal(
        prepared, 0, [](std::size_t) { return MEASURE; }, options);
    // A composer that finds no breaks is reported as 0 lines.
    lines = breaks ? breaks->size() : 0;
    benchmark::DoNotOptimize(breaks);
  }
  state.counters["lines"] = static_cast<double>(lines);
}

void BM_OptimalJustified2000Words(benchmark::State& state) {
  composeLong(state, model::TextAlign::Justify);
}
BENCHMARK(BM_OptimalJustified2000Words)->Unit(benchmark::kMillisecond);

void BM_OptimalRagged2000Words(benchmark::State& state) {
  composeLong(state, model::TextAlign::Start);
}
BENCHMARK(BM_OptimalRagged2000Words)->Unit(benchmark::kMillisecond);

void BM_Greedy2000Words(benchmark::State& state) {
  const PreparedParagraph& prepared = longParagraph(model::TextAlign::Start);
  WidthFunction width = naturalWidth(prepared);
  HyphenWidthFunction hyphen = hyphenWidthFunction(fonts(), prepared);
  for (auto _ : state) {
    // The end of one line is the start of the next, so the loop finishes only because each break
    // lies beyond the position it started from.
    for (std::size_t from = 0; from < prepared.len;) {
      from = breakGreedy(prepared, from, MEASURE, width, hyphen).end;
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Greedy2000Words)->Unit(benchmark::kMillisecond);

void BM_Story1000ParagraphsComposeAndSet(benchmark::State& state) {
  // Static because the library may call this function several times while it settles on an
  // iteration count; the 1,000 paragraphs are prepared only once.
  static std::vector<PreparedParagraph> story = [] {
    Random random;
    std::vector<PreparedParagraph> paragraphs;
    for (int i = 0; i < 1000; ++i) {
      // below(81) gives 0 to 80, hence 40 to 120 words. Even paragraphs are justified and odd ones
      // ragged, so both kinds weigh equally in the result.
      paragraphs.push_back(
          prepare(words(random, 40 + random.below(81)),
                  i % 2 == 0 ? model::TextAlign::Justify : model::TextAlign::Start));
    }
    return paragraphs;
  }();
  for (auto _ : state) {
    for (const PreparedParagraph& prepared : story) {
      OptimalOptions options{justification(prepared.props), hyphenWidthFunction(fonts(), prepared)};
      auto breaks = composeOptimal(
          prepared, 0, [](std::size_t) { return MEASURE; }, options);
      // Both values restart for each paragraph and advance line by line. With a pitch of 12, the
      // tops are 0, 12, 24 and the baselines 12, 24, 36.
      std::size_t start = 0;
      double top = 0;
      for (const LineBreak& b : *breaks) {
        LineContent content = lineContent(fonts(), prepared, start, b.end, b.hyphenated);
        LineGeometry geometry;
        geometry.right = MEASURE;
        geometry.top = top;
        geometry.height = prepared.pitch;
        geometry.baseline = top + prepared.pitch;
        // The last argument is true just for the line that reaches the end of the paragraph, so
        // that its alignment can differ from that of the lines above it.
        geometry.align =
            effectiveAlign(prepared.props.align, Direction::Ltr, b.end == prepared.len);
        LineLayout line = setLine(fonts(), prepared, content, geometry);
        benchmark::DoNotOptimize(line);
        start = b.end;
        top += prepared.pitch;
      }
    }
  }
  // One item is one paragraph, so the factor must match the number of paragraphs built above.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 1000);
}
BENCHMARK(BM_Story1000ParagraphsComposeAndSet)->Unit(benchmark::kMillisecond);

}  // namespace
