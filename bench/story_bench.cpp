// Costs of the story operations behind typing and of style resolution, the
// two things layout and the editor do on every keystroke.

#include <benchmark/benchmark.h>

#include <string>

#include "brisle/model/factories.h"
#include "brisle/model/json.h"
#include "brisle/model/story_ops.h"
#include "brisle/model/styles.h"

namespace {

using namespace brisle::model;

// A story of `paragraphs` paragraphs of about 400 characters in 8 runs.
Value longStory(std::size_t paragraphs) {
  std::string text;
  for (std::size_t p = 0; p < paragraphs; ++p) {
    // The break goes between paragraphs, not after the last, so the paragraph count is exact and
    // the index p below matches.
    if (p) text += '\n';
    for (int i = 0; i < 8; ++i)
      text += "The quick brown fox jumps over the lazy dog. ";
  }
  Value story = createStory(text, nullptr, "story_bench");
  for (std::size_t p = 0; p < paragraphs; ++p) {
    // Each paragraph has 8 sentences of 45 characters, 360 in all. The offsets are 40, 120, 200
    // and 280, each starting 20 bold characters, with plain text before, between and after them.
    // This splits the paragraph into runs, so edits and style resolution don't work on a single
    // one.
    for (std::size_t offset = 40; offset < 360; offset += 80) {
      PropsUpdate bold{Value::object({{"fontWeight", 700}}), {}};
      setRunProps(story, {p, offset}, {p, offset + 20}, bold);
    }
  }
  return story;
}

void BM_TypeIntoStory(benchmark::State& state) {
  const Value start = longStory(static_cast<std::size_t>(state.range(0)));
  // The edit falls halfway through the story: paragraph 0 of 1, 50 of 100 or 2,500 of 5,000.
  const std::size_t middle = static_cast<std::size_t>(state.range(0)) / 2;
  for (auto _ : state) {
    // Starts each iteration from the unedited story, as the text would otherwise grow by 20
    // characters every time. The copy is inside the timing.
    Value story = start;
    TextPosition caret{middle, 200};
    for (int i = 0; i < 20; ++i)
      caret = insertText(story, caret, "x");
    benchmark::DoNotOptimize(story);
  }
  state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_TypeIntoStory)->Arg(1)->Arg(100)->Arg(5000);

void BM_DeleteAcrossParagraphs(benchmark::State& state) {
  const Value start = longStory(200);
  for (auto _ : state) {
    Value story = start;
    // The range runs from inside paragraph 10 to inside paragraph 150, with the 139 paragraphs
    // between them covered whole.
    benchmark::DoNotOptimize(deleteRange(story, {10, 100}, {150, 50}));
  }
}
BENCHMARK(BM_DeleteAcrossParagraphs);

void BM_ResolveRunProps(benchmark::State& state) {
  const Value doc = parseJson(R"({
    "meta": {"lang": "en-GB"}, "defaultParagraphStyleId": "ps_body",
    "paragraphStyles": {
      "ps_normal": {"id": "ps_normal", "basedOn": null, "para": {"spaceAfter": 8},
                    "char": {"fontFamily": "Carlito", "fontSize": 11}},
      "ps_body": {"id": "ps_body", "basedOn": "ps_normal", "para": {"firstLineIndent": 12},
                  "char": {"fontSize": 10.5}}},
    "characterStyles": {
      "cs_em": {"id": "cs_em", "basedOn": null, "char": {"fontStyle": "italic"}}}})");
  const Value story = longStory(1);
  const Value& paragraph = story["paragraphs"][0];
  for (auto _ : state) {
    // The paragraph's properties are resolved once and shared by its runs. Items count runs, so
    // the time per item includes a share of this step.
    CharProps paragraphChar = resolveParagraphCharProps(doc, paragraph);
    for (const Value& run : paragraph["runs"].elements()) {
      benchmark::DoNotOptimize(resolveRunProps(doc, paragraphChar, run));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(paragraph["runs"].size()));
}
BENCHMARK(BM_ResolveRunProps);

}  // namespace
