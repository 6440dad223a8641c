// Edit transactions and undo on a long story: retyping one character in a
// story of N paragraphs, undoing it, inserting a paragraph, and the memory
// the history keeps per undo step. The counters show the cost follows the
// size of the change (one run's text, one paragraph), not the publication.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "brisle/model/edit_session.h"
#include "brisle/model/history.h"
#include "live_heap.h"

namespace {

using namespace brisle::model;
using brisle::bench::liveBytes;

const std::string STORY_ID = "story_0000000001";

Path runTextPath(std::size_t paragraph) {
  return {std::string("stories"), STORY_ID,       std::string("paragraphs"), paragraph,
          std::string("runs"),    std::size_t{0}, std::string("text")};
}

Path paragraphsPath() {
  return {std::string("stories"), STORY_ID, std::string("paragraphs")};
}

Value paragraph(std::size_t index) {
  std::string text = "Paragraph " + std::to_string(index) +
                     " of a long story, with enough words to wrap over a couple of lines.";
  Value run = Value::object({{"text", text}, {"styleId", Value()}, {"props", Value::object()}});
  return Value::object(
      {{"styleId", "ps_normal"}, {"props", Value::object()}, {"runs", Value::array({run})}});
}

Value publication(std::size_t paragraphCount) {
  std::vector<Value> paragraphs;
  paragraphs.reserve(paragraphCount);
  for (std::size_t i = 0; i < paragraphCount; ++i)
    paragraphs.push_back(paragraph(i));
  Value story = Value::object({{"id", STORY_ID}, {"paragraphs", Value::array(paragraphs)}});
  Value meta = Value::object({{"title", "Benchmark"},
                              {"created", "2024-05-01T09:30:00.000Z"},
                              {"modified", "2024-05-01T09:30:00.000Z"}});
  Value page = Value::object({{"id", "page_000000000001"}, {"items", Value::array()}});
  return Value::object({{"format", "brisle-dtp"},
                        {"version", 2},
                        {"meta", meta},
                        {"pages", Value::array({page})},
                        {"stories", Value::object({{STORY_ID, story}})},
                        {"assets", Value::object()}});
}

// Replaces the character at `at` of the run text with `replacement`.
ChangeProcedure retype(std::size_t paragraphIndex, std::size_t at, char replacement) {
  return [=](Draft& draft) {
    Path path = runTextPath(paragraphIndex);
    std::string text = draft.get(path).asString();
    text[at % text.size()] = replacement;
    draft.set(path, std::move(text));
  };
}

double fixedClock() {
  return 1714555800000;
}

// One retyping transaction through the editor's entry point (change,
// patches, history entry, meta.modified, notification).
void BM_RetypeCharacter(benchmark::State& state) {
  auto count = static_cast<std::size_t>(state.range(0));
  EditSession session(publication(count), UndoHistory(500, 1200, fixedClock));
  std::size_t step = 0;
  for (auto _ : state) {
    session.apply("Typing", retype(count / 2, step, static_cast<char>('a' + step % 26)));
    ++step;
  }
}
BENCHMARK(BM_RetypeCharacter)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// Undo and redo of a retyping step, alternately; each iteration is one of
// them.
void BM_UndoRetype(benchmark::State& state) {
  auto count = static_cast<std::size_t>(state.range(0));
  EditSession session(publication(count), UndoHistory(500, 1200, fixedClock));
  session.apply("Typing", retype(count / 2, 3, 'x'));
  bool undoNext = true;
  for (auto _ : state) {
    if (undoNext) {
      session.undo();
    } else {
      session.redo();
    }
    undoNext = !undoNext;
  }
}
BENCHMARK(BM_UndoRetype)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// Pressing Enter: a paragraph inserted into the middle of the story, then
// removed again, alternately; both are single patches.
void BM_InsertParagraph(benchmark::State& state) {
  auto count = static_cast<std::size_t>(state.range(0));
  EditSession session(publication(count), UndoHistory(500, 1200, fixedClock));
  Value extra = paragraph(count);
  Path at = paragraphsPath();
  at.emplace_back(count / 2);
  bool insertNext = true;
  for (auto _ : state) {
    if (insertNext) {
      session.apply("New paragraph", [&](Draft& draft) { draft.insert(at, extra); });
    } else {
      session.apply("Delete", [&](Draft& draft) { draft.remove(at); });
    }
    insertNext = !insertNext;
  }
}
BENCHMARK(BM_InsertParagraph)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// Bytes the history keeps per undo step: live heap growth over a series of
// separate steps, divided by their number. The current version is replaced
// at every step, so only what the history retains accumulates.
template <typename MakeStep>
void measureRetainedBytes(benchmark::State& state, MakeStep makeStep) {
  auto count = static_cast<std::size_t>(state.range(0));
  constexpr int STEPS = 200;
  double perStep = 0;
  std::size_t patches = 0;
  for (auto _ : state) {
    state.PauseTiming();
    EditSession session(publication(count), UndoHistory(500, 1200, fixedClock));
    session.apply("Warm-up", makeStep(count, 0));
    long long before = liveBytes.load();
    state.ResumeTiming();
    for (int i = 1; i <= STEPS; ++i)
      session.apply("Step", makeStep(count, i));
    state.PauseTiming();
    perStep = static_cast<double>(liveBytes.load() - before) / STEPS;
    patches = session.history().undoStack().back().patches.size() +
              session.history().undoStack().back().inverse.size();
    state.ResumeTiming();
  }
  state.counters["bytesPerStep"] = perStep;
  state.counters["patchesPerStep"] = static_cast<double>(patches);
}

void BM_HistoryBytesPerRetype(benchmark::State& state) {
  measureRetainedBytes(state, [](std::size_t count, int i) {
    auto step = static_cast<std::size_t>(i);
    return retype((count / 3 + step * 7) % count, step, static_cast<char>('a' + step % 26));
  });
}
BENCHMARK(BM_HistoryBytesPerRetype)->Arg(200)->Arg(2000)->Arg(20000)->Iterations(3);

void BM_HistoryBytesPerParagraphInsert(benchmark::State& state) {
  measureRetainedBytes(state, [](std::size_t count, int i) -> ChangeProcedure {
    return [count, i](Draft& draft) {
      Path at = paragraphsPath();
      at.emplace_back(count / 2);
      draft.insert(at, paragraph(static_cast<std::size_t>(i)));
    };
  });
}
BENCHMARK(BM_HistoryBytesPerParagraphInsert)->Arg(200)->Arg(2000)->Arg(20000)->Iterations(3);

}  // namespace
