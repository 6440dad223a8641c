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
#include "brisle/model/defaults.h"
#include "brisle/model/json.h"
#include "brisle/render/paint_caches.h"
#include "brisle/typeset/fonts/bundled_font_files.h"
#include "brisle/typeset/fonts/bundled_fonts.h"

namespace {

using namespace brisle;
using model::Value;

constexpr std::size_t PAGES = 200;
constexpr std::size_t PARAGRAPHS = 1600;

const typeset::HbFontRegistry& fonts() {
  static const std::unique_ptr<typeset::HbFontRegistry> registry = [] {
    auto loaded = std::make_unique<typeset::HbFontRegistry>();
    typeset::loadBundledFonts(*loaded, typeset::directoryFontLoader(typeset::bundledFontsDir()));
    return loaded;
  }();
  return *registry;
}

std::string paragraphText(std::size_t index) {
  static const char* const WORDS[] = {"minutes", "of",      "the",    "orchard", "committee",
                                      "agreed",  "that",    "every",  "row",     "should",
                                      "be",      "mulched", "before", "first",   "frost",
                                      "gates",   "mended",  "read",   "next",    "meeting"};
  std::string text = std::to_string(index);
  for (std::size_t i = 0; i < 60; ++i) {
    text += ' ';
    text += WORDS[(index * 13 + i * 7 + i / 20) % 20];
  }
  return text;
}

Value textFrame(const std::string& id, const std::string& storyId, double y, double height) {
  return model::parseJson(R"({"type": "text", "x": 54, "width": 504, "rotation": 0,
      "wrap": {"mode": "none", "offset": 0}, "columns": {"count": 2, "gutter": 12},
      "insets": {"top": 4, "right": 4, "bottom": 4, "left": 4}, "verticalAlign": "top",
      "autoFit": "none"})")
      .with("id", id)
      .with("storyId", storyId)
      .with("y", y)
      .with("height", height);
}

// One story through a two-column frame on every page, as a long imported
// text becomes, in the bytes of a publication file.
const model::Bytes& publicationFile() {
  static const model::Bytes bytes = [] {
    model::DocumentOptions options;
    options.pageCount = static_cast<int>(PAGES);
    options.locale = "en-US";
    Value doc = model::createDocument(options);
    std::vector<Value> paragraphs;
    for (std::size_t p = 0; p < PARAGRAPHS; ++p) {
      paragraphs.push_back(
          Value::object({{"styleId", nullptr},
                         {"props", Value::object()},
                         {"runs", Value::array({Value::object({{"text", paragraphText(p)},
                                                               {"styleId", nullptr},
                                                               {"props", Value::object()}})})}}));
    }
    std::vector<Value> frameIds;
    Value pages = doc["pages"];
    for (std::size_t i = 0; i < PAGES; ++i) {
      const std::string id = "text_" + std::to_string(i);
      frameIds.push_back(Value(id));
      pages = pages.withElement(
          i, pages[i].with("items", Value::array({textFrame(id, "story_body", 54, 684)})));
    }
    doc = doc.with("pages", pages);
    doc = doc.with(
        "stories",
        Value::object({{"story_body", Value::object({{"id", "story_body"},
                                                     {"frameIds", Value::array(frameIds)},
                                                     {"paragraphs", Value::array(paragraphs)}})}}));
    return model::writeContainer(doc, model::AssetStore());
  }();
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
