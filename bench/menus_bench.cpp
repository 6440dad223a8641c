// The menu bar and key matching over the whole command catalogue: the
// menus are built again after every change of the editor (the shell's menu
// bar, the native menu 150 ms later), and every key press is matched
// against every shortcut. Each text format asks for the selection's common
// format, so the expensive case is a text frame selected whose story is the
// 200-page publication's 1,600 paragraphs.

#include <benchmark/benchmark.h>

#include "brisle/editor/commands.h"
#include "brisle/editor/editor.h"
#include "brisle/model/json.h"
#include "two_hundred_pages.h"

namespace {

using namespace brisle;

struct Catalogue {
  Catalogue() : editor(editor::Services{}, bench::publication()) {
    editor::registerCatalogue(editor, std::make_shared<editor::CommandHost>(), nullptr);
  }
  void selectFrame() {
    editor.select(model::Value::object({{"itemIds", model::Value::array({"text_0"})}}));
  }
  editor::Editor editor;
};

void BM_NativeMenuNothingSelected(benchmark::State& state) {
  Catalogue catalogue;
  for (auto _ : state) {
    std::string json =
        model::toJson(editor::nativeMenu(editor::buildMenus(catalogue.editor, false, {})));
    benchmark::DoNotOptimize(json);
  }
}
BENCHMARK(BM_NativeMenuNothingSelected)->Unit(benchmark::kMicrosecond);

void BM_NativeMenuWholeStorySelected(benchmark::State& state) {
  Catalogue catalogue;
  catalogue.selectFrame();
  for (auto _ : state) {
    std::string json =
        model::toJson(editor::nativeMenu(editor::buildMenus(catalogue.editor, false, {})));
    benchmark::DoNotOptimize(json);
  }
}
BENCHMARK(BM_NativeMenuWholeStorySelected)->Unit(benchmark::kMillisecond);

// The first build after the selection changed: the format of the whole
// story is worked out once.
void BM_NativeMenuAfterSelectingTheStory(benchmark::State& state) {
  Catalogue catalogue;
  for (auto _ : state) {
    catalogue.selectFrame();
    std::string json =
        model::toJson(editor::nativeMenu(editor::buildMenus(catalogue.editor, false, {})));
    benchmark::DoNotOptimize(json);
  }
}
BENCHMARK(BM_NativeMenuAfterSelectingTheStory)->Unit(benchmark::kMillisecond);

// Ctrl+Shift+= on a keyboard that makes "+": the combination matches
// nothing, the physical key finds Superscript.
void BM_KeyMatchWithPhysicalFallback(benchmark::State& state) {
  Catalogue catalogue;
  catalogue.selectFrame();
  editor::KeyEvent event{"+", "Equal", true, false, false, true};
  for (auto _ : state)
    benchmark::DoNotOptimize(editor::commandForKey(catalogue.editor, event, false));
}
BENCHMARK(BM_KeyMatchWithPhysicalFallback)->Unit(benchmark::kMicrosecond);

}  // namespace
