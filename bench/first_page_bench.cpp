// From the bytes of a 200-page publication file to the scene of its first
// page, as the editor does when a file is opened: read the container, make
// it the editor's publication, lay out what page 1 shows and build its
// scene. Beside it the same with the whole layout, which is what opening
// cost before the layout could stop after the page on screen. Every
// iteration starts with a fresh engine, so nothing is cached.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "brisle/editor/editor.h"
#include "brisle/editor/services.h"
#include "brisle/model/container.h"
#include "brisle/render/paint_caches.h"
#include "two_hundred_pages.h"

namespace {

using namespace brisle;
using namespace brisle::bench;

// The shared publication in the bytes of a publication file.
const model::Bytes& publicationFile() {
  static const model::Bytes bytes = model::writeContainer(publication(), model::AssetStore());
  return bytes;
}

enum class Layout { FirstPage, Whole };

void openAndShowFirstPage(benchmark::State& state, Layout layout) {
  const model::Bytes& bytes = publicationFile();
  std::size_t frames = 0;
  for (auto _ : state) {
    editor::Editor editor(editor::createServices(&fonts()));
    editor.open(bytes, std::nullopt);
    const editor::LayoutResult& result =
        layout == Layout::FirstPage ? editor.pageLayout(0) : editor.layoutResult();
    render::SceneCache scenes;
    const render::PageScene* scene = scenes.page(editor.doc(), result.get(), 0);
    benchmark::DoNotOptimize(scene);
    frames = result->frames.size();
  }
  state.counters["framesLaidOut"] = static_cast<double>(frames);
}

void BM_OpenAndFirstPageScene(benchmark::State& state) {
  openAndShowFirstPage(state, Layout::FirstPage);
}
BENCHMARK(BM_OpenAndFirstPageScene)->Unit(benchmark::kMillisecond);

void BM_OpenAndFirstPageSceneAfterWholeLayout(benchmark::State& state) {
  openAndShowFirstPage(state, Layout::Whole);
}
BENCHMARK(BM_OpenAndFirstPageSceneAfterWholeLayout)->Unit(benchmark::kMillisecond);

// Reading the container alone: unpacking, parsing and checking the JSON.
void BM_ReadContainer(benchmark::State& state) {
  const model::Bytes& bytes = publicationFile();
  for (auto _ : state) {
    model::LoadResult loaded = model::readContainer(bytes);
    benchmark::DoNotOptimize(loaded.doc);
  }
}
BENCHMARK(BM_ReadContainer)->Unit(benchmark::kMillisecond);

}  // namespace
