// Laying out a whole 200-page publication: cold (every cache empty), again
// for an unchanged version, and after a one-character edit, which is what
// the editor pays per keystroke.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "brisle/typeset/layout/typeset_engine.h"
#include "two_hundred_pages.h"

namespace {

using namespace brisle;
using namespace brisle::bench;

// The document with one more character in the middle paragraph.
Value typed(const Value& doc, std::size_t count) {
  // Leads to the text of the first run in the middle paragraph of the body story.
  const model::Path path = {std::string("stories"),    std::string("story_body"),
                            std::string("paragraphs"), PARAGRAPHS / 2,
                            std::string("runs"),       std::size_t{0},
                            std::string("text")};
  std::string text = model::getIn(doc, path).asString();
  // The number of letters cycles from 1 to 7: count 0 inserts one, count 6 seven, count 7 one
  // again. The text must hold at least 20 bytes, or insert throws.
  text.insert(20, std::string(count % 7 + 1, 'x'));
  return model::setIn(doc, path, Value(text));
}

// The line total comes from the layout passed in, but the other two counters describe only the
// engine's latest pass, so call this right after the loop that produced the layout.
void report(benchmark::State& state, const typeset::TypesetEngine& engine,
            const typeset::DocumentLayout& layout) {
  std::size_t lines = 0;
  for (const auto& entry : layout.frames)
    lines += entry.second.lines.size();
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["shaped"] = static_cast<double>(engine.lastStats().paragraphsShaped);
  state.counters["linesSet"] = static_cast<double>(engine.lastStats().lineCacheMisses);
}

void BM_LayoutCold(benchmark::State& state) {
  const Value doc = publication();
  typeset::TypesetEngine engine(fonts());
  typeset::DocumentLayout layout;
  for (auto _ : state) {
    // Clearing inside the loop makes every iteration start cold; the clearing itself is timed as
    // well.
    engine.clearCache();
    layout = engine.layout(doc);
  }
  report(state, engine, layout);
}
BENCHMARK(BM_LayoutCold)->Unit(benchmark::kMillisecond);

void BM_LayoutUnchanged(benchmark::State& state) {
  const Value doc = publication();
  typeset::TypesetEngine engine(fonts());
  // This untimed pass fills the caches, so the loop measures only repeated layouts of the same
  // document.
  typeset::DocumentLayout layout = engine.layout(doc);
  for (auto _ : state)
    layout = engine.layout(doc);
  report(state, engine, layout);
}
BENCHMARK(BM_LayoutUnchanged)->Unit(benchmark::kMillisecond);

void BM_LayoutAfterOneCharacterEdit(benchmark::State& state) {
  Value doc = publication();
  typeset::TypesetEngine engine(fonts());
  typeset::DocumentLayout layout = engine.layout(doc);
  std::size_t edits = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The edits build on one another: after seven iterations the paragraph is 28 letters longer.
    // Making the new version is kept out of the time.
    doc = typed(doc, edits++);
    state.ResumeTiming();
    layout = engine.layout(doc);
  }
  report(state, engine, layout);
}
BENCHMARK(BM_LayoutAfterOneCharacterEdit)->Unit(benchmark::kMillisecond);

}  // namespace
