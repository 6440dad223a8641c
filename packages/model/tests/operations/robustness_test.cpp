/*
 * Exercises the editing operations together on one document that mixes most item kinds. The first
 * test feeds single operations an unusable id, index or locked item and expects no change. The
 * second applies random operations through an UndoHistory and keeps its own list of serialized
 * versions beside it. An integer depth ties the two together: it moves down on undo, up on redo,
 * and a real change cuts the list behind it before appending. Comparing JSON text makes any
 * difference in a restored version visible.
 */
#include <gtest/gtest.h>

#include <random>

#include "brisle/model/arrange_ops.h"
#include "brisle/model/chain_ops.h"
#include "brisle/model/copy_ops.h"
#include "brisle/model/guide_ops.h"
#include "brisle/model/history.h"
#include "brisle/model/item_ops.h"
#include "brisle/model/json.h"
#include "brisle/model/picture_ops.h"
#include "brisle/model/style_ops.h"
#include "brisle/model/table_ops.h"
#include "fixtures.h"

namespace brisle::model {
namespace {

using namespace testing;

// Shapes, a chain, a picture, a group and a table on the pages, a frame on
// the master.
Value mixedDocument() {
  // createTable returns the table item and its cell stories separately. Both must reach the
  // document, or the cells would refer to stories that do not exist, hence the loop at the end.
  NewTable table = createTable({300, 300, 120, 60}, 3, 2);
  Value doc = withItems(
      twoPageDocument(), 0,
      {shape("shape_a", 10, 10, 50, 40).with("rotation", 15), frame("text_1", "story_c", 100, 10),
       groupOf("group_g", {shape("shape_b", 200, 200, 30, 30),
                           createPictureFrame({250, 220, 60, 40}).with("id", "image_p")}),
       table.table.with("id", "table_t")});
  doc = withItems(
      doc, 1,
      {frame("text_2", "story_c", 10, 10), shape("shape_l", 0, 0, 5, 5).with("locked", true),
       frame("text_3", "story_d", 10, 300)});
  doc = setIn(doc, {std::string("masters"), std::size_t{0}, std::string("items")},
              Value::array({frame("text_m", "story_m", 0, 0)}));
  // The frame list has to match the frames placed above: story_c runs from text_1 on the first
  // page to text_2 on the second.
  doc = withStory(doc, storyOf("story_c", "chain\ntext", {"text_1", "text_2"}));
  doc = withStory(doc, storyOf("story_d", "solo", {"text_3"}));
  doc = withStory(doc, storyOf("story_m", "", {"text_m"}));
  for (const Value& story : table.stories)
    doc = withStory(doc, story);
  return doc;
}

TEST(Operations, ChangeNothingForBadIdsLockedItemsAndBadIndexes) {
  Value doc = mixedDocument();
  // A valid starting document ensures that a refusal below comes from the bad argument and not
  // from a document that was already broken.
  ASSERT_TRUE(brokenInvariants(doc).empty());
  Ids missing{"missing"};
  Ids locked{"shape_l"};
  std::string page = pageId(doc, 0);
  // Each entry has one reason to be refused. Some ids exist but do not suit the operation: shape_a
  // is not a group, and column 9 lies outside the two-column table.
  const std::pair<const char*, std::function<void(Draft&)>> edits[] = {
      {"updateItem",
       [](Draft& d) {
         updateItem(d, "missing", Value::object({{"x", 1}}));
       }},
      {"deleteItems", [&](Draft& d) { deleteItems(d, missing); }},
      {"moveItems", [&](Draft& d) { moveItems(d, missing, 5, 5); }},
      {"moveItems locked", [&](Draft& d) { moveItems(d, locked, 5, 5); }},
      {"moveItemsTo", [&](Draft& d) { moveItemsTo(d, locked, "c", 0, 0); }},
      {"resizeItem",
       [](Draft& d) {
         resizeItem(d, "shape_l", {0, 0, 1, 1});
       }},
      {"setItemSize", [](Draft& d) { setItemSize(d, "missing", "tl", 1, 1); }},
      {"rotateItems", [&](Draft& d) { rotateItems(d, locked, 30); }},
      {"setRotation", [](Draft& d) { setRotation(d, "shape_l", 30); }},
      {"flipItems", [&](Draft& d) { flipItems(d, locked, Axis::Vertical); }},
      {"alignItems", [&](Draft& d) { alignItems(d, locked, AlignEdge::Right); }},
      {"distributeItems", [&](Draft& d) { distributeItems(d, missing, Axis::Horizontal); }},
      {"reorderItems", [&](Draft& d) { reorderItems(d, missing, StackOperation::Front); }},
      {"groupItems", [&](Draft& d) { groupItems(d, missing); }},
      {"ungroupItem", [](Draft& d) { ungroupItem(d, "shape_a"); }},
      {"duplicateItems", [&](Draft& d) { duplicateItems(d, missing); }},
      {"linkFrames", [](Draft& d) { linkFrames(d, "text_1", "missing"); }},
      {"breakForwardLink", [](Draft& d) { breakForwardLink(d, "missing"); }},
      {"setPictureFit", [](Draft& d) { setPictureFit(d, "missing", PictureFit::Fit); }},
      {"mergeCells", [](Draft& d) { mergeCells(d, "table_t", 0, 0, 0, 9); }},
      {"deleteSwatch", [](Draft& d) { deleteSwatch(d, "missing"); }},
      {"moveGuide", [&](Draft& d) { moveGuide(d, page, 0, 3); }},
      {"addAsset",
       [](Draft& d) {
         // The asset carries no id, so there is nothing to file it under.
         addAsset(d, Value::object({{"kind", "image"}}));
       }},
  };
  for (const auto& [name, edit] : edits)
    EXPECT_FALSE(runChange(doc, edit).changed()) << name;
}

// Random sequences of operations on real ids, recorded in an undo history
// with random undos and redos between them: every version keeps the
// invariants, and walking the history back and forth returns exactly the
// saved bytes of every earlier version.
TEST(Operations, KeepTheInvariantsAndUndoExactlyOverRandomSequences) {
  // The fixed seed repeats the sequence on one toolchain. Other standard libraries may map the
  // generator's numbers differently, and the order in which function arguments are evaluated is
  // unspecified, so a failing run and step number may not carry over.
  std::mt19937 random(20240501);
  // Returns an index from 0 to count - 1. The count must be at least 1, because 0 - 1 wraps to the
  // largest size_t; callers test for empty lists first.
  auto pick = [&](std::size_t count) {
    return static_cast<std::size_t>(
        std::uniform_int_distribution<std::size_t>(0, count - 1)(random));
  };
  auto amount = [&] { return std::uniform_real_distribution<double>(-50, 50)(random); };
  for (int run = 0; run < 20; ++run) {
    Value doc = mixedDocument();
    // The constant clock keeps real time out of the result. A run makes at most 40 changes, and
    // the walk back to the first version below relies on the history still holding all of them.
    UndoHistory history(UndoHistory::DEFAULT_LIMIT, 0, [] { return 0.0; });
    // The saved form of the version at each depth of the undo stack.
    std::vector<std::string> saved = {toJson(doc)};
    // Between steps, saved[depth] is the serialized form of doc. Undo and redo move depth before
    // reading, so they compare with the version they should have arrived at.
    std::size_t depth = 0;
    for (int step = 0; step < 40; ++step) {
      // One step in five tries an undo. If there is nothing to undo, the step goes on to the redo
      // draw and then to an ordinary operation.
      if (pick(5) == 0 && history.canUndo()) {
        doc = history.undo(doc)->doc;
        ASSERT_EQ(toJson(doc), saved[--depth]) << "undo, run " << run << " step " << step;
        continue;
      }
      if (pick(5) == 0 && history.canRedo()) {
        doc = history.redo(doc)->doc;
        ASSERT_EQ(toJson(doc), saved[++depth]) << "redo, run " << run << " step " << step;
        continue;
      }
      // The ids are collected afresh at each step, since earlier operations may have deleted items
      // or created new ones.
      Ids ids;
      std::vector<std::string> frames;
      std::vector<std::string> tables;
      for (const ContainerRef& container : itemLists(doc)) {
        for (const Value& item : flattenItems(container.items())) {
          ids.push_back(item["id"].asString());
          if (item["type"].asStringView() == "text") frames.push_back(ids.back());
          if (item["type"].asStringView() == "table") tables.push_back(ids.back());
        }
      }
      Ids chosen;
      // Draws one to three ids with replacement, so the same id can occur twice in chosen and the
      // operations have to cope with that.
      std::size_t count = 1 + pick(3);
      for (std::size_t i = 0; i < count && !ids.empty(); ++i)
        chosen.push_back(ids[pick(ids.size())]);
      // When no suitable item is left, the id "missing" stands in, and the operation is expected
      // to leave the document alone.
      std::string one = chosen.empty() ? std::string("missing") : chosen[0];
      std::string frameA = frames.empty() ? "missing" : frames[pick(frames.size())];
      std::string frameB = frames.empty() ? "missing" : frames[pick(frames.size())];
      std::string table = tables.empty() ? "missing" : tables[pick(tables.size())];
      // Values from 0 to 3 go past the initial three rows and two columns, so valid and invalid
      // table indexes are both tried.
      std::size_t a = pick(4);
      std::size_t b = pick(4);
      // Must equal the number of entries in procedures. A larger number would index past the
      // array, and a smaller one would leave the last entries unused.
      std::size_t operation = pick(22);
      std::string page = pageId(doc, pick(2));
      // The lambdas capture by reference and draw their remaining random values only when run, so
      // an entry that is not selected uses up no numbers.
      ChangeProcedure procedures[] = {
          [&](Draft& d) { moveItems(d, chosen, amount(), amount()); },
          [&](Draft& d) {
            // Width and height fall between 0 and 100, which includes sizes close to zero.
            resizeItem(d, one, {amount(), amount(), 50 + amount(), 50 + amount()});
          },
          [&](Draft& d) { setItemSize(d, one, "br", 30 + amount(), std::nullopt, true); },
          [&](Draft& d) { rotateItems(d, chosen, amount()); },
          [&](Draft& d) { setRotation(d, one, amount() * 5); },
          [&](Draft& d) { flipItems(d, chosen, a % 2 ? Axis::Horizontal : Axis::Vertical); },
          [&](Draft& d) { alignItems(d, chosen, static_cast<AlignEdge>(a % 6)); },
          [&](Draft& d) { distributeItems(d, chosen, Axis::Vertical); },
          [&](Draft& d) { reorderItems(d, chosen, static_cast<StackOperation>(a)); },
          [&](Draft& d) { groupItems(d, chosen); },
          [&](Draft& d) { ungroupItem(d, one); },
          [&](Draft& d) { duplicateItems(d, chosen); },
          [&](Draft& d) { deleteItems(d, chosen); },
          [&](Draft& d) { linkFrames(d, frameA, frameB, {.allowNonEmpty = true}); },
          [&](Draft& d) { breakForwardLink(d, frameA); },
          [&](Draft& d) { insertRow(d, table, a); },
          [&](Draft& d) { insertColumn(d, table, b); },
          [&](Draft& d) { deleteRow(d, table, a); },
          [&](Draft& d) { mergeCells(d, table, a, b, pick(4), pick(3)); },
          [&](Draft& d) { splitCell(d, table, a, b); },
          [&](Draft& d) {
            // Copies the values out of the draft's current state before pasting them back.
            std::vector<Value> items;
            for (const std::string& id : chosen)
              items.push_back(getItem(d.current(), id));
            pasteItems(d, page, items, Value::object(), 12, 12);
          },
          [&](Draft& d) { deleteColumn(d, table, b); },
      };
      Value next = history.apply(doc, procedures[operation], {"Step", std::nullopt, {}, {}});
      // The same node means that nothing changed. The history is then expected to have no new
      // entry, so depth and saved stay as they are.
      if (!next.sameNode(doc)) {
        // With five versions saved and depth 2, this keeps indexes 0 to 2; the new version becomes
        // index 3 and depth follows to 3.
        saved.resize(depth + 1);  // a new change drops the redo future
        saved.push_back(toJson(next));
        ++depth;
      }
      doc = next;
      std::vector<std::string> broken = brokenInvariants(doc);
      // The message is only built when the assertion fails, so front() is not called on an empty
      // list.
      ASSERT_TRUE(broken.empty()) << "run " << run << " step " << step << " operation " << operation
                                  << ": " << broken.front();
    }
    // Walks to the oldest version and then to the newest. The newest is saved.back() and not
    // saved[depth], because a run may end on an undo with redo steps still open.
    while (history.canUndo())
      doc = history.undo(doc)->doc;
    EXPECT_EQ(toJson(doc), saved.front()) << "run " << run;
    while (history.canRedo())
      doc = history.redo(doc)->doc;
    EXPECT_EQ(toJson(doc), saved.back()) << "run " << run;
  }
}

}  // namespace
}  // namespace brisle::model
