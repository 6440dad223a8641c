/*
 * Checks the session that owns the current document, the selection, the undo history and the
 * change listeners. An edit goes through apply, which runs a function on a draft, records patches
 * in the history, stamps the modified time and notifies listeners. Previews show a trial document
 * without touching the history until they are committed or cancelled. Time comes from a clock the
 * tests move by hand, so merging of quick edits and the timestamps are exact.
 */
#include "brisle/model/edit_session.h"

#include <gtest/gtest.h>

#include <string>

#include "history_test_support.h"

namespace brisle::model {
namespace {

using testing::json;
using testing::ManualClock;
using testing::path;

// A collapsed selection in the first paragraph of story s1: anchor and focus coincide, and no
// items are selected.
Value caret(int offset) {
  return Value::object(
      {{"itemIds", Value::array()},
       {"text",
        Value::object({{"storyId", "s1"},
                       {"anchor", Value::object({{"paragraph", 0}, {"offset", offset}})},
                       {"focus", Value::object({{"paragraph", 0}, {"offset", offset}})}})}});
}

// The order of the members matters. The session takes a time source that points at clock, and
// unsubscribe is initialised from session, so each must be declared after what it uses.
class EditSessionTest : public ::testing::Test {
 protected:
  ManualClock clock;
  EditSession session{
      json(R"({"meta": {"title": "T", "modified": "2024-01-01T00:00:00.000Z"},
               "stories": {"s1": {"paragraphs": [{"text": ""}]}}})"),
      UndoHistory(UndoHistory::DEFAULT_LIMIT, UndoHistory::DEFAULT_COALESCE_MS, clock.source())};
  int notifications = 0;
  EditSession::Unsubscribe unsubscribe = session.subscribe([this] { ++notifications; });

  std::string text() const {
    return getIn(session.doc(), path("stories", "s1", "paragraphs", 0, "text")).asString();
  }

  // What the text commands do: edit, then move the caret and remember it as
  // the entry's `after`.
  bool type(const std::string& typed, const char* label = "Typing", const char* key = "typing") {
    // The new text is computed before apply, and the offset passed along is its length, which puts
    // the caret after the last character typed.
    std::string next = text() + typed;
    bool changed = session.apply(
        label, [&](Draft& d) { d.set(path("stories", "s1", "paragraphs", 0, "text"), next); },
        EditOptions{key, caret(static_cast<int>(next.size()))});
    session.history().setAfterState(session.selection());
    return changed;
  }
};

TEST_F(EditSessionTest, QuickTypingIsOneStepAndUndoRestoresTheCaret) {
  session.setSelection(caret(0));
  for (const char* character : {"a", "b", "c"}) {
    type(character);
    // Half a second between keys stays inside the merge window, so three edits become one step; a
    // pause of 1200 ms splits them in the next test.
    clock.now += 500;
  }
  EXPECT_EQ(text(), "abc");
  ASSERT_EQ(session.history().undoStack().size(), 1u);
  EXPECT_EQ(session.history().undoLabel(), "Typing");
  EXPECT_TRUE(session.undo());
  EXPECT_EQ(text(), "");
  // The merged step goes back to the caret from before its first edit, while redo goes to the
  // caret after its last one.
  EXPECT_EQ(session.selection(), caret(0));
  EXPECT_TRUE(session.redo());
  EXPECT_EQ(text(), "abc");
  EXPECT_EQ(session.selection(), caret(3));
}

TEST_F(EditSessionTest, PausesClicksAndKindsSplitSteps) {
  struct Case {
    const char* name;
    const char* firstLabel;
    double pause;
    bool click;
    const char* secondLabel;
    std::size_t entries;
    const char* topLabel;
  };
  // The edits share one key, so a different label alone does not split a step: typing followed by
  // Enter merges, and the entry keeps the label of its first edit.
  const Case cases[] = {
      {"pause", "Typing", 1200, false, "Typing", 2, "Typing"},
      {"click seals", "Typing", 100, true, "Typing", 2, "Typing"},
      {"typing then Enter", "Typing", 100, false, "New paragraph", 1, "Typing"},
      {"Enter then typing", "New paragraph", 100, false, "Typing", 1, "New paragraph"},
  };
  for (const auto& c : cases) {
    // A fresh document also empties the history; otherwise entries from the previous case would
    // add to the counts.
    session.replaceDocument(json(R"({"meta": {}, "stories": {"s1": {"paragraphs": [{}]}}})"));
    type("x", c.firstLabel);
    clock.now += c.pause;
    if (c.click) {
      session.setSelection(caret(0));
      // The gap is just 100 ms here, so the seal is what stops the second edit from joining the
      // first.
      session.history().seal();
    }
    type("y", c.secondLabel);
    EXPECT_EQ(session.history().undoStack().size(), c.entries) << c.name;
    EXPECT_EQ(session.history().undoStack().front().label, c.topLabel) << c.name;
  }
}

TEST_F(EditSessionTest, SavingStartsANewStepAndUndoComesBackClean) {
  type("a");
  session.history().markSaved();
  EXPECT_FALSE(session.dirty());
  clock.now += 10;
  type("b");
  EXPECT_TRUE(session.dirty());
  // Only 10 ms separate the edits, but the save must still divide them. If they merged, undo would
  // jump past the saved state and the document could not become clean again.
  EXPECT_EQ(session.history().undoStack().size(), 2u);
  session.undo();
  EXPECT_FALSE(session.dirty());
  EXPECT_EQ(text(), "a");
}

TEST_F(EditSessionTest, NoChangeReturnsFalseAndNotifiesNobody) {
  type("a");
  // Undoing leaves an entry to redo, which lets the checks below show that an edit without effect
  // does not discard it.
  session.undo();
  int before = notifications;
  std::uint64_t version = session.getVersion();
  Value doc = session.doc();
  EXPECT_FALSE(session.apply("Nothing", [](Draft&) {}));
  EXPECT_EQ(notifications, before);
  EXPECT_EQ(session.getVersion(), version);
  EXPECT_TRUE(session.doc().sameNode(doc));
  EXPECT_TRUE(session.history().canRedo());
  EXPECT_FALSE(session.history().canUndo());
}

TEST_F(EditSessionTest, UndoOfAnEmptyStackDoesNothing) {
  Value doc = session.doc();
  EXPECT_FALSE(session.undo());
  EXPECT_FALSE(session.redo());
  EXPECT_EQ(notifications, 0);
  EXPECT_TRUE(session.doc().sameNode(doc));
}

TEST_F(EditSessionTest, ModifiedIsStampedOutsideTheHistory) {
  std::string initial = session.doc()["meta"]["modified"].asString();
  type("a");
  std::string afterEdit = session.doc()["meta"]["modified"].asString();
  EXPECT_EQ(afterEdit, "2024-05-01T09:30:00.000Z");
  // The timestamp is kept out of the recorded patches, so undo has nothing that could bring back
  // the old one.
  for (const auto& patch : session.history().undoStack().back().patches) {
    EXPECT_NE(pathToString(patch.path), "/meta/modified");
  }
  // One millisecond later a new stamp would end in .001Z, so the equality below also shows that
  // undo does not stamp the document itself.
  clock.now += 1;
  session.undo();
  // Undo does not bring the old timestamp back.
  EXPECT_EQ(session.doc()["meta"]["modified"].asString(), afterEdit);
  // Timestamps of this fixed-width form sort as text in the same order as in time.
  EXPECT_GT(session.doc()["meta"]["modified"].asString(), initial);
}

TEST_F(EditSessionTest, CancelledPreviewRestoresTheVeryVersion) {
  Value before = session.doc();
  session.preview([](Draft& d) { d.set(path("meta", "title"), "one"); });
  session.preview([](Draft& d) { d.set(path("meta", "subtitle"), "two"); });
  EXPECT_TRUE(session.isPreviewing());
  // Each preview starts again from the base.
  EXPECT_EQ(session.doc()["meta"]["title"], Value("T"));
  EXPECT_EQ(session.doc()["meta"]["subtitle"], Value("two"));
  session.cancelPreview();
  EXPECT_FALSE(session.isPreviewing());
  // Identity is required, not mere equality: cancelling hands back the node held before the first
  // preview.
  EXPECT_TRUE(session.doc().sameNode(before));
  EXPECT_FALSE(session.history().canUndo());
  // Two previews and the cancel notify once each.
  EXPECT_EQ(notifications, 3);
}

TEST_F(EditSessionTest, CommittedPreviewIsOneStepFromTheSelectionAtCommit) {
  session.setSelection(caret(1));
  session.preview([](Draft& d) { d.set(path("meta", "title"), "dragging"); });
  session.setSelection(caret(2));
  auto moveTo = [](Draft& d) { d.set(path("meta", "title"), "dropped"); };
  EXPECT_TRUE(session.commitPreview("Move", moveTo));
  EXPECT_FALSE(session.isPreviewing());
  ASSERT_EQ(session.history().undoStack().size(), 1u);
  // The caret moved from 1 to 2 while the preview was showing, and the entry records the position
  // at commit.
  EXPECT_EQ(session.history().undoStack().back().before, caret(2));
  // The commit runs on the base and not on the previewed document, so a single patch leads back to
  // T and the title shown while dragging is not recorded.
  EXPECT_EQ(session.history().undoStack().back().inverse.size(), 1u);
  session.undo();
  EXPECT_EQ(session.doc()["meta"]["title"], Value("T"));
}

TEST_F(EditSessionTest, CommittingAPreviewThatChangesNothingStillNotifies) {
  Value before = session.doc();
  session.preview([](Draft& d) { d.set(path("meta", "title"), "dragging"); });
  int seen = notifications;
  EXPECT_FALSE(session.commitPreview("Move", [](Draft&) {}));
  // Listeners last saw the previewed title, so they have to hear that the base is back even though
  // no step was recorded.
  EXPECT_EQ(notifications, seen + 1);
  EXPECT_TRUE(session.doc().sameNode(before));
}

TEST_F(EditSessionTest, ListenersMayUnsubscribeDuringNotification) {
  int second = 0;
  EditSession::Unsubscribe unsubscribeSecond;
  // The handle is captured by reference because it is assigned on the next line, so nothing may
  // emit before then. The second emit calls it again, which has to be harmless.
  auto unsubscribeFirst = session.subscribe([&] { unsubscribeSecond(); });
  unsubscribeSecond = session.subscribe([&] { ++second; });
  session.emit();
  EXPECT_EQ(second, 1);  // registered when the notification started
  session.emit();
  EXPECT_EQ(second, 1);
  // The version went up by one with each of the two notifications.
  EXPECT_EQ(session.getVersion(), 2u);
  unsubscribeFirst();
  unsubscribe();
  session.emit();
  EXPECT_EQ(notifications, 2);
}

TEST_F(EditSessionTest, SanitizesTheSelectionAfterEveryChange) {
  int calls = 0;
  session.setSelectionSanitizer([&](const Value&, const Value&) {
    ++calls;
    return caret(0);
  });
  type("a");
  EXPECT_EQ(session.selection(), caret(0));
  session.undo();
  session.redo();
  // The edit, the undo and the redo call the sanitizer once each, and its result replaces the
  // caret at offset 1 that the edit asked for.
  EXPECT_EQ(calls, 3);
}

TEST(EditSessionModified, IsAUtcTimestampWithMilliseconds) {
  struct Case {
    double now;
    const char* expected;
  };
  // The cases cover the epoch, the leap day of a century year, milliseconds that need leading
  // zeros, and the last millisecond of a year.
  const Case cases[] = {
      {0, "1970-01-01T00:00:00.000Z"},
      {951782400123, "2000-02-29T00:00:00.123Z"},
      {1714555800250, "2024-05-01T09:30:00.250Z"},
      {4102444799999, "2099-12-31T23:59:59.999Z"},
  };
  for (const auto& c : cases) {
    double now = c.now;
    // The clock refers to the local variable, which is declared before the session and therefore
    // outlives it.
    EditSession session(json(R"({"meta": {}})"), UndoHistory(500, 1200, [&now] { return now; }));
    session.apply("Edit", [](Draft& d) { d.set(path("x"), 1); });
    EXPECT_EQ(session.doc()["meta"]["modified"], Value(c.expected));
  }
}

}  // namespace
}  // namespace brisle::model
