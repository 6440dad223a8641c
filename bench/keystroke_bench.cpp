// One keystroke in the middle of the 200-page publication, as the editor
// handles it: the typed character goes into the story at the caret on page
// 100 through a "Typing" transaction, then the page is laid out again and
// its scene rebuilt, which is what the canvas paints next. The counters
// give the median and the worst of the measured keystrokes in
// milliseconds, and what the layout pass recomposed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "brisle/editor/editor.h"
#include "brisle/editor/services.h"
#include "brisle/editor/text_editing.h"
#include "brisle/render/paint_caches.h"
#include "brisle/typeset/layout/typeset_engine.h"
#include "two_hundred_pages.h"

namespace {

using namespace brisle;
using namespace brisle::bench;

constexpr std::size_t PAGE = 100;

// An editor on the publication, editing the frame of page 100 two words
// into the text it shows, with the layout and the page scene made once.
std::unique_ptr<editor::Editor> editorAtPage(render::SceneCache& scenes) {
  auto made = std::make_unique<editor::Editor>(editor::createServices(&fonts()), publication());
  made->layoutResult();
  editor::beginTextEdit(*made, "text_" + std::to_string(PAGE));
  editor::TextSelection at = *editor::textSelection(*made);
  editor::setTextSelection(*made, {at.focus.para + 1, 10});
  scenes.page(made->doc(), made->pageLayout(PAGE).get(), PAGE);
  return made;
}

double percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

void BM_KeystrokeToPageScene(benchmark::State& state) {
  render::SceneCache scenes;
  auto editor = editorAtPage(scenes);
  std::vector<double> ms;
  const char* letters = "abcdefghij";
  std::size_t shaped = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    editor::typeText(*editor, std::string(1, letters[ms.size() % 10]));
    const editor::LayoutResult& layout = editor->pageLayout(PAGE);
    const render::PageScene* scene = scenes.page(editor->doc(), layout.get(), PAGE);
    benchmark::DoNotOptimize(scene);
    auto elapsed = std::chrono::steady_clock::now() - start;
    ms.push_back(std::chrono::duration<double, std::milli>(elapsed).count());
    state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
  }
  editor->layoutResult();
  shaped = editor->services().engine->lastStats().paragraphsShaped;
  state.counters["medianMs"] = percentile(ms, 0.5);
  state.counters["p95Ms"] = percentile(ms, 0.95);
  state.counters["worstMs"] = percentile(ms, 1.0);
  state.counters["paragraphsShapedInLastPass"] = static_cast<double>(shaped);
}
BENCHMARK(BM_KeystrokeToPageScene)->Iterations(500)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same keystroke followed by the whole layout, which caret geometry and
// the overflow marker read.
void BM_KeystrokeToWholeLayout(benchmark::State& state) {
  render::SceneCache scenes;
  auto editor = editorAtPage(scenes);
  std::vector<double> ms;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    editor::typeText(*editor, "x");
    benchmark::DoNotOptimize(editor->layoutResult());
    auto elapsed = std::chrono::steady_clock::now() - start;
    ms.push_back(std::chrono::duration<double, std::milli>(elapsed).count());
    state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
  }
  state.counters["medianMs"] = percentile(ms, 0.5);
  state.counters["worstMs"] = percentile(ms, 1.0);
}
BENCHMARK(BM_KeystrokeToWholeLayout)
    ->Iterations(500)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
