/*
 * Works on chains of text frames: marks the start of a link, continues a story in a new frame on
 * the next page, steps along a chain and runs autoflow. The commands for the current frame get it
 * from currentTextFrame, which reduces a text selection or a single selected item to a frame id,
 * and give up when there is none. Continuing and stepping first bring the target's page into view
 * and then select the frame as an item. Document changes are made inside one editor.apply for each
 * operation, while a pending link is editor state outside the document.
 */
#include "brisle/editor/chain_editing.h"

#include "brisle/editor/application_state.h"
#include "brisle/editor/editor.h"
#include "brisle/editor/text_editing.h"
#include "brisle/model/chain_ops.h"
#include "brisle/model/factories.h"
#include "brisle/model/item_ops.h"
#include "brisle/model/items.h"
#include "brisle/model/spreads.h"
#include "brisle/typeset/layout/autoflow.h"
#include "brisle/typeset/layout/typeset_engine.h"

namespace brisle::editor {

namespace {

bool isTextFrame(const Value& doc, std::string_view id) {
  return model::getItem(doc, id)["type"].asStringView() == "text";
}

// The null "text" ends text editing, and the pending format goes with the caret it was chosen for.
void selectOnly(Editor& editor, const std::string& id) {
  editor.clearPendingFormat();
  editor.select(Value::object({{"itemIds", Value::array({Value(id)})}, {"text", nullptr}}));
}

// Shows the page of a frame (leaving master editing) before it is
// selected; frames on a master stay where they are.
void revealPageOf(Editor& editor, std::string_view frameId) {
  std::ptrdiff_t page = model::pageIndexOfItem(editor.doc(), frameId);
  if (page < 0) return;
  const Value& view = editor.view();
  // Being on the right page is not enough while a master is edited: activePage may already match,
  // yet editingMasterId still has to be cleared.
  if (view["editingMasterId"].isString() || view["activePage"].asNumber(-1) != page)
    editor.setView(Value::object({{"activePage", page}, {"editingMasterId", nullptr}}));
}

}  // namespace

// A text selection decides alone. While a table cell is edited its frameId names the table, so the
// result is nothing and the item selection is not consulted.
std::optional<std::string> currentTextFrame(const Editor& editor) {
  if (std::optional<TextSelection> text = textSelection(editor))
    return isTextFrame(editor.doc(), text->frameId) ? std::optional(text->frameId) : std::nullopt;
  const Value& ids = editor.selection()["itemIds"];
  if (ids.size() != 1 || !isTextFrame(editor.doc(), ids[0].asStringView())) return std::nullopt;
  return ids[0].asString();
}

// Reduces the link to its fromFrameId if that names a text frame, and otherwise to null, which
// clears the pending link. An equal value is not set again.
void setPendingLink(Editor& editor, const Value& link) {
  const Value& from = link["fromFrameId"];
  Value next = from.isString() && isTextFrame(editor.doc(), from.asStringView())
                   ? Value::object({{"fromFrameId", from}})
                   : Value();
  if (next == editor.pendingLink()) return;
  editor.setPendingLink(next);
}

bool startLinking(ApplicationState& app, Editor& editor) {
  std::optional<std::string> frame = currentTextFrame(editor);
  if (!frame) return false;
  // The frame id was copied before this call, which replaces the selection it was read from.
  endTextEdit(editor);
  setPendingLink(editor, Value::object({{"fromFrameId", *frame}}));
  app.notify(std::string(LINK_PICK_NOTICE), NoticeKind::Info, LINK_PICK_NOTICE_MS);
  return true;
}

bool continueOnNextPage(Editor& editor) {
  std::optional<std::string> frameId = currentTextFrame(editor);
  if (!frameId) return false;
  const Value& doc = editor.doc();
  std::ptrdiff_t found = model::pageIndexOfItem(doc, *frameId);
  if (found < 0) return false;
  const std::size_t page = static_cast<std::size_t>(found);
  const Value frame = model::getItem(doc, *frameId);
  // With three pages, a frame at index 1 continues on the existing page 2 (2 >= 3 is false), while
  // one at index 2 needs a new page (3 >= 3).
  const bool appendPage = page + 1 >= doc["pages"].size();

  model::Rect box = model::itemBox(frame);
  // A page appended after the last takes the side the page count gives it.
  const std::size_t next = page + 1;
  bool mirrored = false;
  if (model::isFacing(doc)) {
    // The side of the next page can be asked only of a document that has that page, so a page is
    // added to this working copy. The copy serves the comparison alone; the real page is created
    // in the transaction.
    Value sides = doc;
    if (appendPage)
      sides = doc.with(
          "pages",
          doc["pages"].pushed(model::createPage(doc["pages"][page]["masterId"].asStringView())));
    mirrored = model::isLeftPage(sides, page) != model::isLeftPage(sides, next);
  }
  // Mirrors the box across the page: with a page width of 600, x 50 and box width 200 the new x is
  // 350, so the gap of 50 moves from the left edge to the right.
  if (mirrored) box.x = doc["setup"]["width"].asNumber() - box.x - box.width;
  Value story = model::createStory();
  Value newFrame = model::createTextFrame(box, story["id"].asStringView());
  const std::string newId = newFrame["id"].asString();

  bool changed = editor.apply(std::string(CONTINUE_LABEL), [&](model::Draft& d) {
    if (appendPage)
      d.push({"pages"}, model::createPage(d.get({"pages", page, "masterId"}).asStringView()));
    // Read from the draft after the push, because an appended page gets its id there and not from
    // the copy used above.
    const std::string pageId = d.get({"pages", next, "id"}).asString();
    model::addTextFrameWithStory(d, pageId, newFrame, story);
    model::linkFrames(d, *frameId, newId);
  });
  if (!changed) return false;
  revealPageOf(editor, newId);
  selectOnly(editor, newId);
  return true;
}

// Zero counts as backwards, since only a positive direction asks for the next frame. At either end
// of the chain the result is false and the view and selection stay as they are.
bool stepInChain(Editor& editor, int direction) {
  std::optional<std::string> frameId = currentTextFrame(editor);
  if (!frameId) return false;
  std::optional<std::string> neighbour = direction > 0
                                             ? model::nextFrame(editor.doc(), *frameId)
                                             : model::previousFrame(editor.doc(), *frameId);
  if (!neighbour) return false;
  revealPageOf(editor, *neighbour);
  selectOnly(editor, *neighbour);
  return true;
}

model::AutoflowResult autoflow(Editor& editor, std::string_view frameId,
                               const model::AutoflowOptions& options) {
  // Comes before the document is read, because cancelling a preview can change what editor.doc()
  // returns and the plan must match the document it is applied to.
  if (editor.session().isPreviewing()) editor.session().cancelPreview();
  if (!isTextFrame(editor.doc(), frameId)) return {};
  const Value doc = editor.doc();
  const Services& services = editor.services();
  model::AutoflowPlan plan;
  if (services.engine) {
    plan = typeset::planAutoflow(doc, editor.layout(), frameId, options, *services.engine);
  } else {
    // Without an engine the planner gets a callback that lays out whichever document version it
    // passes in.
    plan = typeset::planAutoflow(
        doc, editor.layout(), frameId, options,
        [&services](const Value& version) { return *services.layout(version); });
  }
  model::AutoflowResult result;
  // Set before the early return, so that a plan with no steps can still report overflow. When
  // steps are applied, applyAutoflowPlan replaces the whole result.
  result.overflow = plan.overflow;
  if (plan.steps.empty()) return result;
  editor.apply(std::string(model::AUTOFLOW_LABEL),
               [&](model::Draft& d) { result = model::applyAutoflowPlan(d, plan); });
  return result;
}

model::AutoflowResult autoflowCurrentFrame(ApplicationState& app, Editor& editor) {
  std::optional<std::string> frameId = currentTextFrame(editor);
  if (!frameId) return {};
  model::AutoflowOptions options;
  options.maxPages = model::AUTOFLOW_MAX_PAGES;
  options.reuseEmptyPages = true;
  model::AutoflowResult result = autoflow(editor, *frameId, options);
  std::string notice = model::autoflowNotice(result);
  // An empty notice shows nothing. Otherwise overflow makes it a warning, even if frames were
  // placed.
  if (!notice.empty())
    app.notify(notice, result.overflow ? NoticeKind::Warning : NoticeKind::Success);
  return result;
}

}  // namespace brisle::editor
