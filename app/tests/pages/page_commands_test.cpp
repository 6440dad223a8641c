/*
 * Checks the page, master, section and page setup commands on an Editor. The commands change the
 * document and record labelled undo steps, and several also move the active page or change the
 * view. On facing pages, a change that would move later pages to the other side first asks through
 * a Confirm callback, which the tests supply with a prepared answer. Saddle binding adds a second
 * rule: inserting and deleting fill the page count up to a multiple of four.
 */
#include <gtest/gtest.h>

#include "brisle/editor/editor.h"
#include "brisle/editor/pages.h"
#include "brisle/model/defaults.h"
#include "brisle/model/section_ops.h"

namespace brisle::editor {
namespace {

using Indexes = std::vector<std::size_t>;

Value publication(int pages, std::string binding = "none", bool facing = false) {
  model::DocumentOptions options;
  options.paperId = "iso-a4";
  options.pageCount = pages;
  // A binding other than "none" always brings facing pages, so publication(8, "saddle") has them
  // without the third argument.
  options.facingPages = facing || binding != "none";
  options.binding = binding;
  return model::createDocument(options);
}

// Answers every question with `answer` and remembers the last one.
struct Asked {
  ConfirmAnswer answer = ConfirmAnswer::Accept;
  std::optional<SideFlipQuestion> question;
  // The callback keeps a pointer to this object, so the object must stay in place while the
  // callback is in use. The answer is read when the question comes, so a test can change it
  // between two commands. An empty `question` means nothing was asked.
  Confirm confirm() {
    return [this](const SideFlipQuestion& q) {
      question = q;
      return answer;
    };
  }
};

// Undoing the change gives back the publication before, and redo the one
// after.
void expectExactUndo(Editor& editor, const Value& before) {
  // The state after the change has to be kept before undoing, since redo is compared with it.
  // "meta" is left out of both comparisons, so a difference there does not count. A failed ASSERT
  // leaves only this helper, and the calling test goes on.
  Value after = editor.doc();
  ASSERT_TRUE(editor.undo());
  EXPECT_EQ(editor.doc().without("meta"), before.without("meta"));
  ASSERT_TRUE(editor.redo());
  EXPECT_EQ(editor.doc().without("meta"), after.without("meta"));
}

TEST(InsertPosition, AfterTheActiveSpreadOrPage) {
  struct Case {
    bool facing;
    std::size_t active;
    std::size_t position;
    Indexes deleted;
  };
  // With facing pages, page 0 stands alone, 1 and 2 form a spread, and 3 is alone again. Active
  // page 1 or 2 therefore gives position 3 and deletes both. Single-sided pages count one by one,
  // and the active index 9 is taken as the last page, 3, which gives position 4.
  const Case cases[] = {{true, 0, 1, {0}}, {true, 1, 3, {1, 2}}, {true, 2, 3, {1, 2}},
                        {true, 3, 4, {3}}, {false, 1, 2, {1}},   {false, 9, 4, {3}}};
  for (const Case& c : cases) {
    Value doc = publication(4, "none", c.facing);
    EXPECT_EQ(insertPosition(doc, c.active), c.position) << c.facing << c.active;
    EXPECT_EQ(pagesToDelete(doc, c.active), c.deleted) << c.facing << c.active;
  }
}

struct InsertCase {
  const char* name;
  int pages;
  const char* binding;
  bool facing;
  std::size_t index;
  // Without a count the command chooses it: one page when single-sided, two when facing and four
  // for saddle binding.
  std::optional<std::size_t> count;
  // Cases that do not ask are given Cancel, so they would fail if the command asked after all and
  // followed the answer.
  ConfirmAnswer answer;
  bool asks;
  std::size_t pagesAfter;
  const char* label;  // empty when nothing happens
};

class InsertPages : public ::testing::TestWithParam<InsertCase> {};

TEST_P(InsertPages, AsksWhenSidesWouldFlipAndRecordsOneStep) {
  const InsertCase& c = GetParam();
  Editor editor(Services{}, publication(c.pages, c.binding, c.facing));
  Value before = editor.doc();
  Asked asked{c.answer, {}};
  bool changed = insertPagesAt(editor, c.index, c.count, asked.confirm());
  EXPECT_EQ(asked.question.has_value(), c.asks);
  EXPECT_EQ(editor.doc()["pages"].size(), c.pagesAfter);
  // The first character of the label is zero exactly when the label is empty, so this compares
  // "changed" with "has a label".
  EXPECT_EQ(changed, *c.label != 0);
  if (!changed) return;
  EXPECT_EQ(editor.history().undoLabel().value_or(""), c.label);
  // The first inserted page becomes active, also when several are inserted.
  EXPECT_EQ(editor.view()["activePage"].asNumber(), static_cast<double>(c.index));
  expectExactUndo(editor, before);
}

// One page inserted at index 1 pushes the later pages to the other side, so the command asks. Two
// pages keep every side, and at index 4 no page follows, so neither asks. In the last case 4 + 1 =
// 5 pages are filled up to 8, yet the label still speaks of the one page asked for.
INSTANTIATE_TEST_SUITE_P(
    Cases, InsertPages,
    ::testing::Values(InsertCase{"FacingInsertsTwoAfterTheSpread", 4, "none", true, 3, std::nullopt,
                                 ConfirmAnswer::Cancel, false, 6, "Insert 2 pages"},
                      InsertCase{"SingleSidedNeverAsks", 3, "none", false, 1, std::nullopt,
                                 ConfirmAnswer::Cancel, false, 4, "Insert page"},
                      InsertCase{"OnePageBeforeOthersAsksAndCancels", 4, "none", true, 1, 1,
                                 ConfirmAnswer::Cancel, true, 4, ""},
                      InsertCase{"OnePageBeforeOthersInsertsTwo", 4, "none", true, 1, 1,
                                 ConfirmAnswer::Extra, true, 6, "Insert 2 pages"},
                      InsertCase{"OnePageBeforeOthersInsertsOne", 4, "none", true, 1, 1,
                                 ConfirmAnswer::Accept, true, 5, "Insert page"},
                      InsertCase{"OnePageAtTheEndDoesNotAsk", 4, "none", true, 4, 1,
                                 ConfirmAnswer::Cancel, false, 5, "Insert page"},
                      InsertCase{"SaddleInsertsFour", 4, "saddle", true, 1, std::nullopt,
                                 ConfirmAnswer::Cancel, false, 8, "Insert 4 pages"},
                      InsertCase{"SaddlePadsAnOddInsert", 4, "saddle", true, 4, 1,
                                 ConfirmAnswer::Cancel, false, 8, "Insert page"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeletePages, AsksBeforeFlippingAndCanTakeTheWholeSpread) {
  struct Case {
    int pages;
    const char* binding;
    Indexes indexes;
    ConfirmAnswer answer;
    bool asks;
    std::optional<std::string> extra;
    std::size_t pagesAfter;
  };
  // Removing 1 and 2 moves page 3 by two places, so its side stays and nothing is asked. Removing
  // only one of them shifts the rest by one and asks. Page 0 has no facing partner, so no extra
  // choice is offered, and nothing follows page 3. Naming all the pages, one of them twice, leaves
  // all four in place. In the saddle case 8 - 1 = 7 is filled up to 8 again.
  const Case cases[] = {
      {4, "none", {1, 2}, ConfirmAnswer::Cancel, false, {}, 2},
      {4, "none", {1}, ConfirmAnswer::Cancel, true, "Delete Both Facing Pages", 4},
      {4, "none", {1}, ConfirmAnswer::Accept, true, "Delete Both Facing Pages", 3},
      {4, "none", {2}, ConfirmAnswer::Extra, true, "Delete Both Facing Pages", 2},
      {4, "none", {0}, ConfirmAnswer::Accept, true, std::nullopt, 3},
      {4, "none", {3}, ConfirmAnswer::Cancel, false, {}, 3},
      {4, "none", {0, 1, 2, 3, 3}, ConfirmAnswer::Accept, false, {}, 4},
      {8, "saddle", {3}, ConfirmAnswer::Accept, true, "Delete Both Facing Pages", 8},
  };
  for (const Case& c : cases) {
    Editor editor(Services{}, publication(c.pages, c.binding, true));
    Value before = editor.doc();
    Asked asked{c.answer, {}};
    bool changed = deletePagesAt(editor, c.indexes, asked.confirm());
    ASSERT_EQ(asked.question.has_value(), c.asks) << c.indexes.size();
    if (asked.question) {
      EXPECT_EQ(asked.question->title, "Delete one page?");
      EXPECT_EQ(asked.question->accept, "Delete One Page");
      EXPECT_EQ(asked.question->extra, c.extra);
    }
    EXPECT_EQ(editor.doc()["pages"].size(), c.pagesAfter);
    // A cancelled or refused deletion has no step to undo, so only real changes are checked.
    if (changed) expectExactUndo(editor, before);
  }
}

TEST(DeletePages, SaddleBindingPadsBackWithBlankPagesAtTheEnd) {
  Editor editor(Services{}, publication(8, "saddle"));
  std::string lastId = editor.doc()["pages"][7]["id"].asString();
  Indexes doomed{2};
  // Called without a callback, the deletion goes ahead with no question, although later pages
  // change sides.
  ASSERT_TRUE(deletePagesAt(editor, doomed));
  EXPECT_EQ(editor.history().undoLabel().value_or(""), "Delete page");
  EXPECT_EQ(editor.doc()["pages"].size(), 8u);
  // The former last page moves from index 7 to 6. The filling page therefore stands behind it at
  // index 7 and not in the gap.
  EXPECT_EQ(editor.doc()["pages"][6]["id"].asString(), lastId);
  EXPECT_EQ(editor.view()["activePage"].asNumber(), 2);
}

TEST(DuplicatePage, AsksOnFacingPagesAndTheCoreCommandNeverPads) {
  Editor editor(Services{}, publication(4, "saddle"));
  Asked asked{ConfirmAnswer::Cancel, {}};
  EXPECT_FALSE(duplicatePageAt(editor, 1, asked.confirm()));
  ASSERT_TRUE(asked.question);
  EXPECT_EQ(asked.question->title, "Duplicate one page?");
  // Unlike inserting, duplicating offers no extra choice, only to go ahead or cancel.
  EXPECT_FALSE(asked.question->extra);
  asked.answer = ConfirmAnswer::Accept;
  Value before = editor.doc();
  ASSERT_TRUE(duplicatePageAt(editor, 1, asked.confirm()));
  // 4 + 1 = 5 pages are filled up to 8, and the copy at index 2, right after its original, becomes
  // active.
  EXPECT_EQ(editor.doc()["pages"].size(), 8u);
  EXPECT_EQ(editor.view()["activePage"].asNumber(), 2);
  expectExactUndo(editor, before);
  editor.setActivePage(0);
  ASSERT_TRUE(duplicateActivePage(editor));
  // This command adds just the copy, from 8 to 9 pages, even with saddle binding. Code that needs
  // a multiple of four has to use duplicatePageAt.
  EXPECT_EQ(editor.doc()["pages"].size(), 9u);
}

TEST(PageCommands, MoveApplyMasterAndFolioAreLabelledSteps) {
  Editor editor(Services{}, publication(3));
  Value before = editor.doc();
  std::string moved = before["pages"][0]["id"].asString();
  ASSERT_TRUE(movePageTo(editor, 0, 2));
  EXPECT_EQ(editor.doc()["pages"][2]["id"].asString(), moved);
  EXPECT_EQ(editor.view()["activePage"].asNumber(), 2);
  EXPECT_EQ(editor.history().undoLabel().value_or(""), "Move page");
  expectExactUndo(editor, before);
  // Moving a page to its own place reports no change.
  EXPECT_FALSE(movePageTo(editor, 2, 2));

  Indexes all{0, 1, 2};
  // A null value is accepted in place of a master id and still makes a step.
  ASSERT_TRUE(applyMasterTo(editor, all, Value()));
  EXPECT_EQ(editor.history().undoLabel().value_or(""), "Apply master");
  ASSERT_TRUE(toggleSuppressFolio(editor, 1));
  EXPECT_EQ(editor.history().undoLabel().value_or(""), "Suppress page number");
  // The same toggle is called twice; its label follows the new state, first hiding the number and
  // then showing it.
  ASSERT_TRUE(toggleSuppressFolio(editor, 1));
  EXPECT_EQ(editor.history().undoLabel().value_or(""), "Show page number");
}

TEST(MasterCommands, NewMasterIsEditedAndLeavingReturnsToThePage) {
  Editor editor(Services{}, publication(2, "none", true));
  ASSERT_TRUE(newMaster(editor));
  EXPECT_EQ(editor.history().undoLabel().value_or(""), "New master page");
  // The document already has one master at index 0, so the new one is at index 1.
  std::string id = editor.doc()["masters"][1]["id"].asString();
  EXPECT_EQ(editor.view()["editingMasterId"].asString(), id);
  // While a master is edited, it is the active container in place of the page. Leaving gives the
  // role back to the active page, as checked below.
  EXPECT_EQ(editor.activeContainerId(), id);
  ASSERT_TRUE(setMasterLeftMode(editor, id, model::MasterLeftMode::MirrorRight));
  EXPECT_EQ(editor.history().undoLabel().value_or(""), "Two-page master");
  ASSERT_TRUE(setMasterLeftMode(editor, id, model::MasterLeftMode::SingleSided));
  EXPECT_EQ(editor.history().undoLabel().value_or(""), "Single-sided master");
  ASSERT_TRUE(renameMasterById(editor, id, "Cover"));
  EXPECT_EQ(editor.history().undoLabel().value_or(""), "Rename master");
  leaveMasterEditing(editor);
  EXPECT_TRUE(editor.view()["editingMasterId"].isNull());
  EXPECT_EQ(editor.activeContainerId(), editor.doc()["pages"][0]["id"].asString());
  // An unknown id is refused, so the view cannot come to name a master that does not exist.
  EXPECT_FALSE(editMaster(editor, "master_missing"));
  ASSERT_TRUE(editMaster(editor, id));
  ASSERT_TRUE(deleteMasterById(editor, id));
  // The master was being edited when it was deleted. Editing has to end with it, or the view would
  // keep the id of a master that is gone.
  EXPECT_TRUE(editor.view()["editingMasterId"].isNull());
}

TEST(SectionCommands, RefuseInvalidSectionsAndLabelStartAndEdit) {
  Editor editor(Services{}, publication(3));
  // There is no Roman numeral for 0, so this start number makes the section invalid on purpose.
  Value section = model::sectionDraftForPage(editor.doc(), 1)
                      .with("format", "lower-roman")
                      .with("numberStart", 0);
  SectionResult refused = saveSection(editor, section);
  EXPECT_FALSE(refused.changed);
  EXPECT_EQ(refused.message.value_or(""), "Roman and letter numbering start at 1.");
  // `with` leaves `section` itself unchanged, so later calls start from the same id with the name
  // not set. The spaces around the name are removed on saving.
  SectionResult started =
      saveSection(editor, section.with("numberStart", 1).with("name", "  Intro "));
  EXPECT_TRUE(started.changed);
  EXPECT_EQ(editor.history().undoLabel().value_or(""), "Start section");
  EXPECT_EQ(editor.doc()["sections"][0]["name"].asString(), "Intro");
  // The section id is already in the document, so this save counts as an edit and not as a new
  // start.
  EXPECT_TRUE(saveSection(editor, section.with("numberStart", 4)).changed);
  EXPECT_EQ(editor.history().undoLabel().value_or(""), "Edit section");
  EXPECT_TRUE(removeSectionById(editor, section["id"].asStringView()));
  EXPECT_EQ(editor.history().undoLabel().value_or(""), "Remove section");
}

TEST(PageSetupCommands, SetupTurnsOnSpreadsAndBookletConversionPads) {
  Editor editor(Services{}, publication(5));
  // The publication starts single-sided. Choosing side binding has to turn on facing pages and
  // switch the view to spreads as well.
  PageSetupChoice choice;
  choice.paperId = "iso-a5";
  choice.orientation = "landscape";
  choice.binding = "side";
  choice.scaleContent = true;
  ASSERT_TRUE(applyPageSetup(editor, choice));
  EXPECT_EQ(editor.history().undoLabel().value_or(""), "Page setup");
  const Value& setup = editor.doc()["setup"];
  EXPECT_GT(setup["width"].asNumber(), setup["height"].asNumber());
  EXPECT_TRUE(setup["facingPages"].isTrue());
  EXPECT_EQ(editor.view()["spread"].asString(), "two-page");
  EXPECT_EQ(bindingNotes("saddle").size(), 2u);

  Editor other(Services{}, publication(5));
  model::BookletConversion options = bookletConversionDefaults(other.doc());
  EXPECT_EQ(options.sheetPaperId, "iso-a4");
  // Booklet pages come in fours, so 5 pages are filled up to 8 and 3 are added. The preview gives
  // the same number that the conversion below returns.
  EXPECT_EQ(bookletConversionPreview(other.doc(), options)["pagesAdded"].asNumber(), 3);
  Value before = other.doc();
  EXPECT_EQ(convertToBookletNow(other, options), 3);
  EXPECT_EQ(other.history().undoLabel().value_or(""), "Convert to booklet");
  EXPECT_EQ(other.view()["spread"].asString(), "two-page");
  expectExactUndo(other, before);
  ASSERT_TRUE(setOrientationOf(other, "landscape"));
  EXPECT_EQ(other.history().undoLabel().value_or(""), "Orientation");
}

}  // namespace
}  // namespace brisle::editor
