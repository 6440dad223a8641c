/*
 * Runs text editing on the canvas: it turns key, input, composition and pointer events into editor
 * commands and works out where the caret stands on screen. installTextEditing creates one
 * TextCanvas per controller and connects it through hooks that share its ownership. Events arrive
 * by those hooks, change the selection or document through the editor, and usually finish in
 * afterCaretChange, which scrolls and repaints. Text being composed lives only in a session
 * preview until the composition ends, so caret queries add its length to the stored position.
 * Screen geometry covers only containers that a current placement shows.
 */
#include "brisle/canvas/text_canvas.h"

#include <cmath>
#include <map>
#include <memory>

#include "brisle/canvas/canvas_controller.h"
#include "brisle/editor/editor.h"
#include "brisle/editor/text_editing.h"
#include "brisle/model/items.h"
#include "brisle/model/story_ops.h"
#include "text/frame_ports.h"
#include "text/text_gestures.h"

namespace brisle::canvas {

namespace {

using model::Value;

// Keeps composed text within one paragraph: CR and LF are dropped, not replaced, so "a", CR, LF,
// "b" becomes "ab".
std::string withoutLineEnds(std::string text) {
  std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
  return text;
}

// CR LF and lone CR become LF.
std::string normalisedLineEnds(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      // Skips the LF of a CR LF pair, which would otherwise count as a second line end. The bound
      // check covers a CR that ends the text.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// shownText passes this id to storyContainers, which needs it for the layout key of frames that do
// not lie on a page of their own.
std::string activePageId(const editor::Editor& editor) {
  const Value& page =
      editor.doc()["pages"][static_cast<std::size_t>(editor.view()["activePage"].asNumber())];
  return page["id"].asString();
}

}  // namespace

TextCanvas::TextCanvas(CanvasController& canvas) : canvas_(canvas) {}

// The result tells whether the event was consumed. Input and composition events count as consumed
// even when their handler ignores them; for keys handleKey decides.
bool TextCanvas::handleEvent(const CanvasEvent& event) {
  switch (event.kind) {
    case EventKind::KeyDown:
      return handleKey(event);
    case EventKind::TextInput:
      textInput(event);
      restartBlink(event.timeMs);
      return true;
    case EventKind::CompositionStart:
      compositionStart();
      return true;
    case EventKind::CompositionUpdate:
      compositionUpdate(event.text);
      restartBlink(event.timeMs);
      return true;
    case EventKind::CompositionEnd:
      compositionEnd(event.text);
      restartBlink(event.timeMs);
      return true;
    default:
      return false;
  }
}

void TextCanvas::textInput(const CanvasEvent& event) {
  // While a composition runs, its text arrives through compositionUpdate; typing it here too would
  // insert it twice.
  if (composition_) return;
  // The text an ending composition leaves in the input arrives once more.
  if (event.inputType == "insertFromComposition" || event.text == justComposed_) return;
  // Enter is a key of its own; a line break arriving as input is the
  // default action of the Enter that started editing, which moved the
  // focus into the input while it was pressed.
  if (event.inputType == "insertLineBreak" || event.inputType == "insertParagraph") return;
  editor::Editor& editor = canvas_.editor();
  if (!editor::isEditingText(editor) || event.text.empty()) return;
  editor::typeText(editor, normalisedLineEnds(event.text));
  afterCaretChange();
}

void TextCanvas::compositionStart() {
  editor::Editor& editor = canvas_.editor();
  std::optional<editor::TextSelection> selection = editor::textSelection(editor);
  if (!selection) return;
  // The selected text goes before the composition records its base document. Deleting it later
  // would make the document differ from the base, and compositionUpdate would then drop the
  // composition.
  if (!selection->collapsed()) {
    editor::deleteBackward(editor);
    selection = editor::textSelection(editor);
  }
  composition_ = Composition{editor.doc(), selection->storyId, selection->focus, "", Value()};
}

void TextCanvas::compositionUpdate(const std::string& data) {
  if (!composition_) return;
  editor::Editor& editor = canvas_.editor();
  const Value& now = editor.doc();
  // Compares node identity, not content. The document may be the one the composition started from
  // or the one its last preview produced; any other node means an edit came in between and the
  // recorded position may no longer fit.
  if (!now.sameNode(composition_->base) && !now.sameNode(composition_->previewDoc)) {
    // Something else changed the publication: the composition is lost.
    composition_.reset();
    return;
  }
  composition_->text = withoutLineEnds(data);
  // An emptied composition shows the plain document again, so there is no preview document left to
  // compare with.
  if (composition_->text.empty()) {
    editor.session().cancelPreview();
    composition_->previewDoc = Value();
  } else {
    const Composition& c = *composition_;
    // Each update carries the whole composed text and inserts it at the same recorded position.
    // After "n" and then "ni" the story must show "ni", so the preview has to start from the
    // document without the earlier preview.
    editor.session().preview([&c](model::Draft& d) {
      Value story = d.get({"stories", c.storyId});
      model::insertText(story, c.at, c.text);
      d.set({"stories", c.storyId}, story);
    });
    // Read only after the preview has been applied, because the next update compares the document
    // against this node.
    composition_->previewDoc = editor.doc();
  }
  scrollCaretIntoView();
  canvas_.invalidate();
}

void TextCanvas::compositionEnd(const std::string& data) {
  if (!composition_) return;
  editor::Editor& editor = canvas_.editor();
  // Taken out and reset before anything else happens, so that caretPosition goes back to the real
  // selection and does not add the composed length on top of the typed text.
  Composition ended = std::move(*composition_);
  composition_.reset();
  // An end event without data falls back on the text of the last update.
  const std::string text = withoutLineEnds(data.empty() ? ended.text : data);
  justComposed_ = text;
  // Has to be decided before the preview is cancelled, since cancelling changes which document the
  // editor returns.
  const bool unchanged =
      editor.doc().sameNode(ended.base) || editor.doc().sameNode(ended.previewDoc);
  if (editor.session().isPreviewing()) editor.session().cancelPreview();
  std::optional<editor::TextSelection> selection = editor::textSelection(editor);
  // The preview is gone by now, so the text is entered once, as an ordinary edit. It is dropped if
  // the document changed meanwhile, the selection moved to another story or nothing was composed.
  if (unchanged && selection && selection->storyId == ended.storyId && !text.empty())
    editor::typeText(editor, text);
  afterCaretChange();
}

// Shared last step of typing, keys, presses and the end of a composition. compositionUpdate does
// only the scrolling and repainting, because the stored selection does not move while composing.
void TextCanvas::afterCaretChange() {
  editor::followCaretFrame(canvas_.editor());
  scrollCaretIntoView();
  canvas_.invalidate();
}

bool TextCanvas::caretVisible() const {
  // A blink start later than the last tick would give a negative time; it is clamped to 0, which
  // shows the caret.
  const double elapsed = std::max(0.0, now_ - blinkStart_);
  // The caret shows in even blink periods and hides in odd ones: after 1.5 periods the floor is 1
  // and it is hidden, after 2.2 periods it is 2 and it shows.
  return static_cast<long long>(std::floor(elapsed / CARET_BLINK_MS)) % 2 == 0;
}

// Returns true only when the caret's visibility flipped, so a caller can repaint just then. The
// clock never runs backwards, even if nowMs does.
bool TextCanvas::tick(double nowMs) {
  const bool before = caretVisible();
  now_ = std::max(now_, nowMs);
  return caretVisible() != before;
}

// Collects the containers of the edited story that are on screen, together with a small layout
// holding just their frames. The result is empty when no text is being edited.
TextCanvas::ShownText TextCanvas::shownText() const {
  ShownText shown;
  editor::Editor& editor = canvas_.editor();
  std::optional<editor::TextSelection> selection = editor::textSelection(editor);
  if (!selection) return shown;
  const bool editingMaster = editor.view()["editingMasterId"].isString();
  const std::size_t page = static_cast<std::size_t>(editor.view()["activePage"].asNumber());
  const typeset::DocumentLayout& layout =
      editingMaster ? editor.layout() : *editor.pageLayout(page);
  typeset::StoryLayout story{selection->storyId, {}, false};
  for (TextContainer& container :
       storyContainers(editor.doc(), layout, selection->storyId, activePageId(editor))) {
    if (!screenMatrix(container)) continue;
    // The frame is copied into the result and the container pointed at that copy, so the
    // containers depend on the returned layout, not on the editor's. They must not outlive the
    // ShownText they came with.
    auto placed = shown.layout.frames.emplace(container.frameKey, *container.frame).first;
    container.frame = &placed->second;
    story.frameIds.push_back(container.frameKey);
    shown.containers.push_back(std::move(container));
  }
  shown.layout.stories.emplace(selection->storyId, std::move(story));
  return shown;
}

std::optional<model::TextPosition> TextCanvas::caretPosition() const {
  std::optional<editor::TextSelection> selection = editor::textSelection(canvas_.editor());
  if (!selection) return std::nullopt;
  // The selection still stands where the composition began, so the caret is moved past the
  // composed text. Offsets count UTF-16 units: three units composed at offset 5 put the caret at
  // 8.
  if (composition_ && composition_->storyId == selection->storyId)
    return model::TextPosition{composition_->at.para,
                               composition_->at.offset + model::utf16Length(composition_->text)};
  return selection->focus;
}

std::optional<model::Matrix> TextCanvas::screenMatrix(const TextContainer& container) const {
  const Value& view = canvas_.editor().view();
  const bool editingMaster = view["editingMasterId"].isString();
  for (const Placement& placement : canvas_.placements()) {
    // A container with a page index needs the placement of that page. One with -1 lies outside the
    // pages and shows only on a master placement while a master is being edited. The first match
    // wins.
    const bool shows = container.pageIndex >= 0
                           ? !placement.masterId && placement.pageIndex == container.pageIndex
                           : placement.masterId.has_value() && editingMaster;
    if (shows) return model::multiply(canvas_.pageMatrix(placement), container.toPage);
  }
  return std::nullopt;
}

// The caret as a line between two screen points. Both ends are transformed separately, so it stays
// right when the frame is rotated. Nothing is returned without a selection or a shown container.
std::optional<ScreenLine> TextCanvas::caretScreenLine() const {
  editor::Editor& editor = canvas_.editor();
  std::optional<editor::TextSelection> selection = editor::textSelection(editor);
  std::optional<model::TextPosition> position = caretPosition();
  if (!selection || !position) return std::nullopt;
  const ShownText shown = shownText();
  std::optional<CaretGeometry> caret =
      caretGeometry(shown.containers, shown.layout, editor.doc(), selection->storyId, *position);
  if (!caret) return std::nullopt;
  std::optional<model::Matrix> toScreen = screenMatrix(shown.containers[caret->container]);
  if (!toScreen) return std::nullopt;
  return ScreenLine{model::applyToPoint(*toScreen, {caret->x, caret->top}),
                    model::applyToPoint(*toScreen, {caret->x, caret->top + caret->height}),
                    caret->direction};
}

std::optional<InputPlacement> TextCanvas::inputPlacement() const {
  std::optional<ScreenLine> line = caretScreenLine();
  if (!line) return std::nullopt;
  const double length = std::hypot(line->bottom.x - line->top.x, line->bottom.y - line->top.y);
  InputPlacement placement;
  // A rotated caret may have its top point below or to the right of its bottom point, hence the
  // minimum of both ends.
  placement.left = std::round(std::min(line->top.x, line->bottom.x));
  placement.top = std::round(std::min(line->top.y, line->bottom.y));
  // At least 8 pixels high. A caret of 20 gives a font size of 16; a caret of 5 is raised to 8 and
  // gives 6.
  placement.height = std::round(std::max(8.0, length));
  placement.fontSize = std::round(0.8 * placement.height);
  return placement;
}

void TextCanvas::scrollCaretIntoView() {
  std::optional<ScreenLine> line = caretScreenLine();
  if (!line) return;
  const Viewport& view = canvas_.viewport();
  const double low = view.inset + CARET_VIEW_MARGIN_PX;
  const double right = view.width - CARET_VIEW_MARGIN_PX;
  const double bottom = view.height - CARET_VIEW_MARGIN_PX;
  const double x = line->top.x;
  const double top = std::min(line->top.y, line->bottom.y);
  const double under = std::max(line->top.y, line->bottom.y);
  // Scrolls just far enough to bring the caret inside the margin: with right at 780, an x of 800
  // gives dx 20. If the caret sticks out above and below, the upper edge wins.
  double dx = x < low ? x - low : x > right ? x - right : 0;
  double dy = top < low ? top - low : under > bottom ? under - bottom : 0;
  if (dx != 0 || dy != 0) canvas_.scrollBy(dx, dy);
}

// Starts editing a frame and, if a point is given, puts the caret there. Without a point the
// selection stays as beginTextEdit left it.
void TextCanvas::beginEditAt(const std::string& frameId, std::optional<model::Point> pagePoint) {
  editor::Editor& editor = canvas_.editor();
  if (!editor::beginTextEdit(editor, frameId)) return;
  if (pagePoint) {
    const ShownText shown = shownText();
    const std::vector<TextContainer>& all = shown.containers;
    std::vector<TextContainer> own;
    for (const TextContainer& container : all)
      if (container.itemId == frameId) own.push_back(container);
    // Prefers the pressed frame over others of the same story, so a nearer linked frame cannot
    // take the caret. All containers serve if that frame has none on screen.
    const std::vector<TextContainer>& candidates = own.empty() ? all : own;
    if (std::optional<TextHit> hit = hitTestContainers(candidates, editor.doc(), *pagePoint)) {
      editor::setTextSelection(editor, hit->position);
      if (canvas_.clickCount() == 2) editor::selectWordAt(editor, hit->position);
    }
  }
  blinkStart_ = canvas_.lastEvent().timeMs;
  afterCaretChange();
}

// A press while text is edited. True means it was used up here; false means there was no editing
// to serve or that editing has just ended, and the press is left to the caller.
bool TextCanvas::pointerDown(const CanvasEvent& event) {
  editor::Editor& editor = canvas_.editor();
  std::optional<editor::TextSelection> selection = editor::textSelection(editor);
  const Placement* placement = canvas_.activePlacement();
  if (!selection || !placement) return false;
  const model::Point page = canvas_.toPage(*placement, event.screen);
  std::optional<HitResult> hit = canvas_.hitTest(*placement, event.screen);
  const std::string hitId = hit ? hit->item["id"].asString() : "";
  const Value edited = model::getItem(editor.doc(), selection->frameId);
  if (edited["type"].asStringView() == "table") {
    if (hitId != selection->frameId || !hit->cell) {
      editor::endTextEdit(editor);
      return false;
    }
    const Value& cell = edited["cells"][hit->cell->row][hit->cell->col];
    // A press in another cell of the same table moves the editing there. The selection is read
    // again because a shift press below needs an anchor in the new story.
    if (cell["storyId"].asStringView() != selection->storyId) {
      editor::beginCellEdit(editor, selection->frameId, hit->cell->row, hit->cell->col);
      selection = editor::textSelection(editor);
    }
  } else {
    bool inChain = false;
    // A press on any frame linked to the story stays within the current editing, not only one on
    // the frame where it began.
    for (const Value& id : editor.doc()["stories"][selection->storyId]["frameIds"].elements())
      inChain = inChain || (hit && id.asStringView() == hitId);
    if (!inChain) {
      if (hit && hit->item["type"].asStringView() == "text" && !hit->item["locked"].isTrue()) {
        beginEditAt(hitId, page);
        return true;
      }
      editor::endTextEdit(editor);
      return false;
    }
  }
  const ShownText shown = shownText();
  std::optional<TextHit> at = hitTestContainers(shown.containers, editor.doc(), page);
  // The press was on the edited text but no container is shown to place it in; it is still
  // consumed and the selection stays.
  if (!at) return true;
  const int clicks = canvas_.clickCount();
  TextGranularity granularity = TextGranularity::Character;
  // The click count goes before shift: a double or triple press selects a word or paragraph even
  // with shift held.
  if (clicks >= 3) {
    editor::selectParagraphAt(editor, at->position);
    granularity = TextGranularity::Paragraph;
  } else if (clicks == 2) {
    editor::selectWordAt(editor, at->position);
    granularity = TextGranularity::Word;
  } else if (event.modifiers.shift) {
    editor::setTextSelection(editor, selection->anchor, at->position);
  } else {
    editor::setTextSelection(editor, at->position);
  }
  restartBlink(event.timeMs);
  afterCaretChange();
  // Comes after the selection is set, because the gesture takes the current selection as its fixed
  // starting point.
  canvas_.beginGesture(makeTextDragGesture(*this, granularity));
  return true;
}

namespace {

// The controller owns its hooks and drawers, and they own the text
// editing; this index only finds it again.
std::map<const CanvasController*, std::weak_ptr<TextCanvas>>& installed() {
  static std::map<const CanvasController*, std::weak_ptr<TextCanvas>> canvases;
  return canvases;
}

}  // namespace

// Calling this again for the same controller returns the existing object and installs nothing
// twice.
TextCanvas& installTextEditing(CanvasController& canvas) {
  if (TextCanvas* existing = textCanvasOf(canvas)) return *existing;
  auto text = std::make_shared<TextCanvas>(canvas);
  // The index holds a weak pointer, so it does not keep the TextCanvas alive; the copies captured
  // by the hooks below do.
  installed()[&canvas] = text;
  TextEditingHooks hooks;
  hooks.isEditing = [](const CanvasController& c) { return editor::isEditingText(c.editor()); };
  hooks.pointerDownWhileEditing = [text](CanvasController&, const CanvasEvent& event) {
    return text->pointerDown(event);
  };
  hooks.keyWhileEditing = [text](CanvasController&, const CanvasEvent& event) {
    return text->handleEvent(event);
  };
  hooks.beginTextEdit = [text](CanvasController&, const std::string& frameId,
                               std::optional<model::Point> point) {
    text->beginEditAt(frameId, point);
  };
  hooks.beginCellEdit = [text](CanvasController& c, const CellHit& cell) {
    editor::beginCellEdit(c.editor(), cell.tableId, cell.row, cell.col);
    text->restartBlink(c.lastEvent().timeMs);
    c.invalidate();
  };
  hooks.pointerDownOnPorts = [text](CanvasController& c, const CanvasEvent& event) {
    return pressOnPorts(c, event, text->linkCallbacks());
  };
  canvas.setTextEditingHooks(std::move(hooks));
  addTextOverlay(canvas, text);
  addSpellingOverlay(canvas, text);
  return *text;
}

TextCanvas* textCanvasOf(const CanvasController& canvas) {
  auto found = installed().find(&canvas);
  if (found == installed().end()) return nullptr;
  // An expired entry is removed on lookup, so a later controller at the same address starts
  // afresh. The returned pointer owns nothing.
  std::shared_ptr<TextCanvas> text = found->second.lock();
  if (!text || &text->controller() != &canvas) {
    installed().erase(found);
    return nullptr;
  }
  return text.get();
}

}  // namespace brisle::canvas
