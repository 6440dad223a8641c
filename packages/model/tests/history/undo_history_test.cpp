/*
 * Applies small edits to a JSON document and checks when they merge into one undo entry, what undo
 * and redo give back, and when the history counts as dirty. The caller passes the current document
 * to apply, undo and redo and must carry on with the one returned, which is why the tests keep
 * reassigning it. Time comes from a manual clock in the fixture, so the merge window is crossed by
 * adding to a number instead of waiting.
 */
#include "brisle/model/history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history_test_support.h"

namespace brisle::model {
namespace {

using testing::json;
using testing::ManualClock;
using testing::path;

// The count is captured by value, so the procedure stays valid after this function returns.
// Setting the count the document already has makes no change.
ChangeProcedure setCount(int count) {
  return [count](Draft& draft) { draft.set(path("count"), count); };
}

// Leaves both selection states empty. Without a key the edit gets an entry of its own, however
// soon it follows another.
HistoryOptions keyed(const char* label, std::optional<std::string> key) {
  return HistoryOptions{label, std::move(key), {}, {}};
}

// The clock must be declared before the history, because members are initialised in declaration
// order and the history takes its time source from it.
class UndoHistoryTest : public ::testing::Test {
 protected:
  ManualClock clock;
  UndoHistory history{UndoHistory::DEFAULT_LIMIT, UndoHistory::DEFAULT_COALESCE_MS, clock.source()};
  Value doc = json(R"({"count": 0})");

  void edit(int count, const char* label = "Edit", std::optional<std::string> key = {}) {
    doc = history.apply(doc, setCount(count), keyed(label, std::move(key)));
  }
};

TEST_F(UndoHistoryTest, DefaultsAreTheDocumentedOnes) {
  UndoHistory plain;
  EXPECT_EQ(plain.limit(), 500u);
  EXPECT_EQ(plain.coalesceMs(), 1200);
  EXPECT_FALSE(plain.isDirty());
  // With nothing to undo or redo the result is an empty optional, so loops can run until it is
  // empty.
  EXPECT_FALSE(plain.undo(doc).has_value());
  EXPECT_FALSE(plain.redo(doc).has_value());
  EXPECT_FALSE(plain.undoLabel().has_value());
}

// Which follow-up edit merges into the previous one.
TEST_F(UndoHistoryTest, MergesOnlySameKeyWithinTheWindow) {
  struct Case {
    const char* name;
    std::optional<std::string> firstKey;
    std::optional<std::string> secondKey;
    double pause;
    bool sealBetween;
    std::size_t entries;
  };
  // The window excludes its end: a pause of 1199 merges and 1200 does not. Two missing keys do not
  // count as equal.
  const Case cases[] = {
      {"same key quickly", "typing", "typing", 1199, false, 1},
      {"same key after the window", "typing", "typing", 1200, false, 2},
      {"different keys", "typing", "delete", 10, false, 2},
      {"no key", std::nullopt, std::nullopt, 10, false, 2},
      {"keyed after unkeyed", std::nullopt, "typing", 10, false, 2},
      {"sealed", "typing", "typing", 10, true, 2},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh history but shares the fixture's clock, which keeps its time from the
    // case before; only the pause between the two edits matters.
    UndoHistory h(UndoHistory::DEFAULT_LIMIT, UndoHistory::DEFAULT_COALESCE_MS, clock.source());
    Value d = json(R"({"count": 0})");
    d = h.apply(d, setCount(1), keyed("First", c.firstKey));
    if (c.sealBetween) h.seal();
    clock.now += c.pause;
    d = h.apply(d, setCount(2), keyed("Second", c.secondKey));
    EXPECT_EQ(h.undoStack().size(), c.entries) << c.name;
    // A merged entry keeps the label of its first edit.
    EXPECT_EQ(h.undoLabel(), c.entries == 1 ? "First" : "Second") << c.name;
  }
}

// The fifth edit comes 4000 ms after the first and still merges, because each one is only 1000 ms
// after its predecessor.
TEST_F(UndoHistoryTest, TheWindowSlidesWithEveryMergedEdit) {
  for (int i = 1; i <= 5; ++i) {
    edit(i, "Typing", "typing");
    clock.now += 1000;
  }
  ASSERT_EQ(history.undoStack().size(), 1u);
  // The clock moved once more after the last edit, so the entry carries the time of the latest
  // merged edit, not of the first.
  EXPECT_EQ(history.undoStack().back().time, clock.now - 1000);
}

TEST_F(UndoHistoryTest, AMergedEntryUndoesAsOneStep) {
  Value original = doc;
  Value first = json(R"({"s": "first"})"), last = json(R"({"s": "last"})");
  // The three edits merge into an entry with the first label, the first before state and the last
  // after state.
  doc = history.apply(doc, setCount(1), HistoryOptions{"Typing", "typing", first, first});
  doc = history.apply(doc, setCount(2), HistoryOptions{"New paragraph", "typing", {}, last});
  doc = history.apply(doc, setCount(3), HistoryOptions{"Typing", "typing", {}, last});
  ASSERT_EQ(history.undoStack().size(), 1u);
  const HistoryEntry& entry = history.undoStack().back();
  EXPECT_EQ(entry.label, "Typing");
  EXPECT_EQ(entry.before, first);
  EXPECT_EQ(entry.after, last);
  EXPECT_EQ(entry.patches.size(), 3u);
  EXPECT_EQ(entry.patches.back().value, Value(3));
  // Inverse patches run newest first: they set 2, then 1, then 0. In the opposite order undo would
  // end at 2.
  EXPECT_EQ(entry.inverse.front().value, Value(2));
  EXPECT_EQ(entry.inverse.back().value, Value(0));

  auto undone = history.undo(doc);
  ASSERT_TRUE(undone);
  EXPECT_EQ(undone->doc, original);
  EXPECT_EQ(undone->state, first);
  auto redone = history.redo(undone->doc);
  ASSERT_TRUE(redone);
  EXPECT_EQ(redone->doc, doc);
  EXPECT_EQ(redone->state, last);
}

TEST_F(UndoHistoryTest, NoChangeRecordsNothingAndKeepsRedo) {
  edit(1);
  doc = history.undo(doc)->doc;
  ASSERT_TRUE(history.canRedo());
  // The count is already 0 after the undo, so apply returns the very same node and the redo entry
  // survives.
  Value same = history.apply(doc, setCount(0), keyed("Nothing", std::nullopt));
  EXPECT_TRUE(same.sameNode(doc));
  EXPECT_FALSE(history.canUndo());
  EXPECT_TRUE(history.canRedo());
  // Any recorded change empties the redo stack.
  edit(5);
  EXPECT_FALSE(history.canRedo());
}

// The edits have no key, so 501 entries arrive for 500 places. The oldest, from 0 to 1, is
// dropped, and undoing everything stops at 1.
TEST_F(UndoHistoryTest, KeepsOnlyTheNewestLimitEntries) {
  for (int i = 1; i <= 501; ++i)
    edit(i);
  EXPECT_EQ(history.undoStack().size(), 500u);
  int undone = 0;
  while (auto step = history.undo(doc)) {
    doc = step->doc;
    ++undone;
  }
  EXPECT_EQ(undone, 500);
  EXPECT_EQ(doc["count"], Value(1));
}

TEST_F(UndoHistoryTest, TheDirtyFlagFollowsTheSavedEntry) {
  EXPECT_FALSE(history.isDirty());
  edit(1, "Typing", "typing");
  EXPECT_TRUE(history.isDirty());
  history.markSaved();
  EXPECT_FALSE(history.isDirty());

  // The first keystroke after saving never merges into the saved entry.
  clock.now += 10;
  // Key and time would both allow a merge here, so it is the save alone that forces a second
  // entry.
  edit(2, "Typing", "typing");
  EXPECT_EQ(history.undoStack().size(), 2u);
  EXPECT_TRUE(history.isDirty());
  doc = history.undo(doc)->doc;
  EXPECT_FALSE(history.isDirty());
  EXPECT_EQ(doc["count"], Value(1));
  // Past the saved entry, and redoing beyond it, is dirty.
  doc = history.undo(doc)->doc;
  EXPECT_TRUE(history.isDirty());
  doc = history.redo(doc)->doc;
  EXPECT_FALSE(history.isDirty());
  doc = history.redo(doc)->doc;
  EXPECT_TRUE(history.isDirty());
}

TEST_F(UndoHistoryTest, NeverSavedIsDirtyEvenWhenEmpty) {
  history.markUnsaved();
  EXPECT_TRUE(history.isDirty());
  edit(1);
  doc = history.undo(doc)->doc;
  EXPECT_TRUE(history.isDirty());
  // Undoing every entry does not end the unsaved state, but clearing the history does.
  history.clear();
  EXPECT_FALSE(history.isDirty());
  EXPECT_FALSE(history.canUndo());
  EXPECT_FALSE(history.canRedo());
}

TEST_F(UndoHistoryTest, ASavedEntryDroppedByTheLimitStaysDirty) {
  UndoHistory small(2, 1200, clock.source());
  doc = small.apply(doc, setCount(1), keyed("A", std::nullopt));
  small.markSaved();
  doc = small.apply(doc, setCount(2), keyed("B", std::nullopt));
  // The third entry pushes out A, the saved one. Two undos bring the count back to 1, yet the
  // history stays dirty because the saved entry is gone.
  doc = small.apply(doc, setCount(3), keyed("C", std::nullopt));
  doc = small.undo(doc)->doc;
  doc = small.undo(doc)->doc;
  EXPECT_FALSE(small.canUndo());
  EXPECT_TRUE(small.isDirty());
}

TEST_F(UndoHistoryTest, LabelsAndAfterState) {
  edit(1, "Delete page");
  edit(2, "Nudge");
  EXPECT_EQ(history.undoLabel(), "Nudge");
  // The state is attached to the newest entry after it was recorded, and redo later hands it back.
  history.setAfterState(json(R"({"caret": 4})"));
  EXPECT_EQ(history.undoStack().back().after, json(R"({"caret": 4})"));
  doc = history.undo(doc)->doc;
  EXPECT_EQ(history.undoLabel(), "Delete page");
  EXPECT_EQ(history.redoLabel(), "Nudge");
  EXPECT_EQ(history.redo(doc)->state, json(R"({"caret": 4})"));
}

}  // namespace
}  // namespace brisle::model
