// The memory the undo history keeps for 10,000 keystrokes typed at a
// caret in the 200-page publication, as one coalesced "Typing" step (fast
// typing never pauses for the coalescing window). Typed into one paragraph,
// every keystroke records the run's whole text before and after it, so the
// cost grows with the paragraph; typed as a person writes, with a new
// paragraph every 60 characters, it stays near the paragraph's size.

#include <benchmark/benchmark.h>

#include <string>

#include "brisle/editor/editor.h"
#include "brisle/editor/text_editing.h"
#include "live_heap.h"
#include "two_hundred_pages.h"

namespace {

using namespace brisle;
using brisle::bench::liveBytes;

constexpr int KEYSTROKES = 10000;

void typeKeystrokes(benchmark::State& state, int paragraphLength) {
  double historyBytes = 0;
  std::size_t steps = 0;
  for (auto _ : state) {
    editor::Editor editor(editor::Services{}, bench::publication());
    editor::beginTextEdit(editor, "text_100", model::TextPosition{800, 5});
    for (int i = 1; i <= KEYSTROKES; ++i) {
      if (paragraphLength > 0 && i % paragraphLength == 0)
        editor::insertParagraphBreak(editor);
      else
        editor::typeText(editor, "x");
    }
    steps = editor.history().undoStack().size();
    // What the history held is what clearing it gives back.
    const long long withHistory = liveBytes.load();
    editor.history().clear();
    historyBytes = static_cast<double>(withHistory - liveBytes.load());
  }
  state.counters["historyMiB"] = historyBytes / (1024.0 * 1024.0);
  state.counters["bytesPerKeystroke"] = historyBytes / KEYSTROKES;
  state.counters["undoSteps"] = static_cast<double>(steps);
}

void BM_TenThousandKeystrokesInOneParagraph(benchmark::State& state) {
  typeKeystrokes(state, 0);
}
BENCHMARK(BM_TenThousandKeystrokesInOneParagraph)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TenThousandKeystrokesInParagraphsOf60(benchmark::State& state) {
  typeKeystrokes(state, 60);
}
BENCHMARK(BM_TenThousandKeystrokesInParagraphsOf60)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
