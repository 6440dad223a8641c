// Autoflow of one long story from a single frame onto new pages, at three
// lengths: the time per paragraph should stay the same as the story grows
// (the run continues the story's flow instead of laying out every version).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "brisle/typeset/layout/autoflow.h"
#include "brisle/typeset/layout/typeset_engine.h"
#include "two_hundred_pages.h"

namespace {

using brisle::model::Value;

// The shared story's first `paragraphs` paragraphs in one frame on page 1.
Value storyInOneFrame(std::size_t paragraphs) {
  const Value whole = brisle::bench::publication();
  Value doc = whole.with("pages", Value::array({whole["pages"][0]}));
  Value story = whole["stories"]["story_body"];
  std::vector<Value> kept;
  for (std::size_t p = 0; p < paragraphs; ++p)
    kept.push_back(story["paragraphs"][p]);
  story = story.with("paragraphs", Value::array(std::move(kept)))
              .with("frameIds", Value::array({Value("text_0")}));
  return doc.with("stories", doc["stories"].with("story_body", story));
}

void BM_AutoflowLongStory(benchmark::State& state) {
  const Value doc = storyInOneFrame(static_cast<std::size_t>(state.range(0)));
  brisle::model::AutoflowOptions options;
  options.maxPages = 1000;
  std::size_t pages = 0;
  for (auto _ : state) {
    brisle::typeset::TypesetEngine engine(brisle::bench::fonts());
    const auto outcome = brisle::typeset::autoflowDocument(doc, "text_0", options, engine);
    pages = outcome.result.pagesAdded;
    benchmark::DoNotOptimize(pages);
  }
  state.counters["pages"] = static_cast<double>(pages);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AutoflowLongStory)->Arg(200)->Arg(800)->Arg(1600)->Unit(benchmark::kMillisecond);

}  // namespace
