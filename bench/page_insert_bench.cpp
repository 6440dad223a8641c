// Inserting a page at the front of the 200-page publication, as "Insert
// Page" does it, to the scene of the page on screen: the edit transaction,
// the layout of what that page shows and its scene. The publication was
// laid out whole before, as it is once the editor has been idle, so what
// the insertion costs is what it changes: every folio after it, the
// spreads, and nothing of the story, whose frames are the same.
//
// Each iteration undoes the insertion outside the timing, so every
// insertion starts from the same publication.

#include <benchmark/benchmark.h>

#include "brisle/editor/editor.h"
#include "brisle/editor/pages.h"
#include "brisle/editor/services.h"
#include "brisle/render/paint_caches.h"
#include "brisle/typeset/layout/typeset_engine.h"
#include "two_hundred_pages.h"

namespace {

using namespace brisle;
using namespace brisle::bench;

enum class Shown { NewPage, FirstPageOfTheStory };

void insertAtFrontAndShow(benchmark::State& state, Shown shown) {
  editor::Editor editor(editor::createServices(&fonts()), publication());
  editor.layoutResult();
  std::size_t shaped = 0;
  std::size_t linesMade = 0;
  for (auto _ : state) {
    editor::insertPagesAt(editor, 0, 1);
    std::size_t page = shown == Shown::NewPage ? 0 : 1;
    const editor::LayoutResult& result = editor.pageLayout(page);
    render::SceneCache scenes;
    benchmark::DoNotOptimize(scenes.page(editor.doc(), result.get(), page));
    state.PauseTiming();
    editor.layoutResult();
    const typeset::LayoutStats& stats = editor.services().engine->lastStats();
    shaped = stats.paragraphsShaped;
    linesMade = stats.lineCacheMisses;
    editor.undo();
    editor.layoutResult();
    state.ResumeTiming();
  }
  state.counters["paragraphsShaped"] = static_cast<double>(shaped);
  state.counters["linesMade"] = static_cast<double>(linesMade);
}

void BM_InsertPageAtFrontToNewPageScene(benchmark::State& state) {
  insertAtFrontAndShow(state, Shown::NewPage);
}
BENCHMARK(BM_InsertPageAtFrontToNewPageScene)->Unit(benchmark::kMillisecond);

void BM_InsertPageAtFrontToStoryPageScene(benchmark::State& state) {
  insertAtFrontAndShow(state, Shown::FirstPageOfTheStory);
}
BENCHMARK(BM_InsertPageAtFrontToStoryPageScene)->Unit(benchmark::kMillisecond);

// The same without the whole layout between insertions: what the work
// itself costs with the publication and the caches warm. After a whole
// layout of 200 pages the memory the insertion touches is cold, which is
// most of the difference.
void BM_InsertPageAtFrontWithoutIdleLayout(benchmark::State& state) {
  editor::Editor editor(editor::createServices(&fonts()), publication());
  editor.layoutResult();
  for (auto _ : state) {
    editor::insertPagesAt(editor, 0, 1);
    const editor::LayoutResult& result = editor.pageLayout(0);
    render::SceneCache scenes;
    benchmark::DoNotOptimize(scenes.page(editor.doc(), result.get(), 0));
    state.PauseTiming();
    editor.undo();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InsertPageAtFrontWithoutIdleLayout)->Unit(benchmark::kMillisecond);

// The edit transaction alone: the new version, its patches and the
// listeners.
void BM_InsertPageAtFrontTransaction(benchmark::State& state) {
  editor::Editor editor(editor::createServices(&fonts()), publication());
  editor.layoutResult();
  for (auto _ : state) {
    editor::insertPagesAt(editor, 0, 1);
    state.PauseTiming();
    editor.undo();
    editor.layoutResult();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InsertPageAtFrontTransaction)->Unit(benchmark::kMillisecond);

// The whole layout after the insertion, which the editor finishes while
// idle and the thumbnails need.
void BM_InsertPageAtFrontWholeLayout(benchmark::State& state) {
  editor::Editor editor(editor::createServices(&fonts()), publication());
  editor.layoutResult();
  for (auto _ : state) {
    editor::insertPagesAt(editor, 0, 1);
    benchmark::DoNotOptimize(editor.layoutResult().get());
    state.PauseTiming();
    editor.undo();
    editor.layoutResult();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InsertPageAtFrontWholeLayout)->Unit(benchmark::kMillisecond);

}  // namespace
