// Laying out one very long paragraph, as an imported file without paragraph
// breaks gives: the time per word should stay flat from 10,000 to 100,000
// words, since every line costs what its own words cost. The same words as
// one run, and as one run per word with every other word in italics (the
// shape of emphasis-heavy Markdown).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "brisle/typeset/layout/typeset_engine.h"
#include "two_hundred_pages.h"

namespace {

using namespace brisle;
using namespace brisle::bench;

// About 700 words fill a page of the two-column frame; a few pages spare
// keep the whole paragraph in frames.
constexpr std::size_t WORDS_PER_PAGE = 500;

enum class Runs { One, PerWord };

Value run(std::string text, bool italic) {
  return Value::object(
      {{"text", std::move(text)},
       {"styleId", nullptr},
       {"props", italic ? Value::object({{"fontStyle", "italic"}}) : Value::object()}});
}

Value longParagraph(std::size_t words, Runs runs) {
  std::vector<Value> pieces;
  std::string text;
  static const char* const WORDS[] = {"typesetting", "paragraph", "composer", "hyphenation",
                                      "the",         "quick",     "brown",    "foxes",
                                      "jump",        "over",      "lazy",     "dogs"};
  for (std::size_t w = 0; w < words; ++w) {
    const std::string word = WORDS[(w * 7 + w / 12) % 12];
    if (runs == Runs::One) {
      text += word;
      text += ' ';
    } else {
      pieces.push_back(run(word + ' ', w % 2 == 1));
    }
  }
  if (runs == Runs::One) pieces.push_back(run(std::move(text), false));
  return Value::object({{"styleId", nullptr},
                        {"props", Value::object()},
                        {"runs", Value::array(std::move(pieces))}});
}

Value publicationWith(std::size_t words, Runs runs) {
  const Value base = publication();
  const std::size_t pages = words / WORDS_PER_PAGE + 2;
  Value doc = base;
  std::vector<Value> pageList;
  std::vector<Value> frameIds;
  for (std::size_t i = 0; i < pages; ++i) {
    const std::string id = "text_" + std::to_string(i);
    frameIds.push_back(Value(id));
    pageList.push_back(base["pages"][0]
                           .with("id", "page_" + std::to_string(i))
                           .with("items", Value::array({textFrame(id, "story_body", 54, 684)})));
  }
  doc = doc.with("pages", Value::array(std::move(pageList)));
  const Value story = base["stories"]["story_body"]
                          .with("frameIds", Value::array(std::move(frameIds)))
                          .with("paragraphs", Value::array({longParagraph(words, runs)}));
  return doc.with("stories", doc["stories"].with("story_body", story));
}

void layoutLongParagraph(benchmark::State& state, Runs runs) {
  const std::size_t words = static_cast<std::size_t>(state.range(0));
  const Value doc = publicationWith(words, runs);
  typeset::TypesetEngine engine(fonts());
  std::size_t lines = 0;
  for (auto _ : state) {
    engine.clearCache();
    const typeset::DocumentLayout layout = engine.layout(doc);
    lines = 0;
    for (const auto& entry : layout.frames)
      lines += entry.second.lines.size();
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["perWord"] =
      benchmark::Counter(static_cast<double>(words), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void BM_LongParagraph(benchmark::State& state) {
  layoutLongParagraph(state, Runs::One);
}
BENCHMARK(BM_LongParagraph)->Arg(10'000)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_LongParagraphOfRuns(benchmark::State& state) {
  layoutLongParagraph(state, Runs::PerWord);
}
BENCHMARK(BM_LongParagraphOfRuns)
    ->Arg(10'000)
    ->Arg(50'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
