// Segmentation kernels over typical paragraphs: line-break opportunities,
// bidi levels and grapheme boundaries. Throughput counts UTF-16 text bytes
// (two per code unit), the form the engine works on.

#include <benchmark/benchmark.h>

#include <string>

#include "brisle/typeset/segmentation/bidi.h"
#include "brisle/typeset/segmentation/grapheme.h"
#include "brisle/typeset/segmentation/line_break.h"

namespace {

// Appends whole pieces until the text has at least the asked number of units, so it can run over:
// the 83-unit English sentence repeated to 4,000 gives 49 copies, 4,067 units. The piece must not
// be empty, or the loop would never end.
std::u16string repeat(std::u16string_view piece, std::size_t units) {
  std::u16string text;
  while (text.size() < units)
    text += piece;
  return text;
}

// The first call builds all three texts, whichever kind is asked for. The benchmarks make that
// call before their timed loop, and the returned reference stays valid because the strings are
// static.
const std::u16string& sample(int kind) {
  static const std::u16string english = repeat(
      u"The quick brown fox jumps over the lazy dog, and then (for 12.5 seconds) it rests. ", 4000);
  static const std::u16string chinese = repeat(
      u"\u6211\u4EEC\u7684\u5DE5\u4F5C\u662F\u6392\u7248\u3002\u300C\u5B57\u300D\uFF0C", 4000);
  static const std::u16string arabic = repeat(
      u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 (123) abc. ",
      4000);
  switch (kind) {
    case 0:
      return english;
    case 1:
      return chinese;
    default:
      return arabic;
  }
}

// Called after the timed loop, when the iteration count is final. NAMES follows the order of the
// cases in sample(). A fourth kind needs a name here too: sample() falls back to Arabic for 3, but
// the array has no such entry.
void setLabel(benchmark::State& state, const std::u16string& text) {
  static const char* const NAMES[] = {"english", "chinese", "arabic"};
  state.SetLabel(NAMES[state.range(0)]);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size() * sizeof(char16_t)));
}

void BM_BreakOpportunities(benchmark::State& state) {
  const std::u16string& text = sample(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // The language stays "en" for the Chinese and Arabic texts too, so only the text differs
    // between the runs.
    benchmark::DoNotOptimize(brisle::typeset::breakOpportunities(text, "en", {}));
  }
  setLabel(state, text);
}
BENCHMARK(BM_BreakOpportunities)->DenseRange(0, 2);

void BM_BidiLevels(benchmark::State& state) {
  const std::u16string& text = sample(static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(brisle::typeset::bidiLevels(text, "auto", "en"));
  setLabel(state, text);
}
BENCHMARK(BM_BidiLevels)->DenseRange(0, 2);

void BM_GraphemeBoundaries(benchmark::State& state) {
  const std::u16string& text = sample(static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(brisle::typeset::graphemeBoundaries(text));
  setLabel(state, text);
}
BENCHMARK(BM_GraphemeBoundaries)->DenseRange(0, 2);

}  // namespace
