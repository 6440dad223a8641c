// Dragging in text extends the selection from where the press put it, by
// characters, or by whole paragraphs after a triple press; after a double
// press the selected word's start stays the anchor.

#include "brisle/canvas/canvas_controller.h"
#include "brisle/canvas/text_canvas.h"
#include "brisle/editor/editor.h"
#include "brisle/editor/text_editing.h"
#include "text/text_gestures.h"

namespace brisle::canvas {

namespace {

// Keeps the selection as the press left it and works out each move from that, not from the
// previous move. Dragging back therefore shrinks the selection again.
class TextDrag : public Gesture {
 public:
  TextDrag(TextCanvas& text, TextGranularity granularity, editor::TextSelection start)
      : text_(text), granularity_(granularity), start_(std::move(start)) {}

  GestureKind kind() const override { return GestureKind::Text; }
  std::string cursor() const override { return "text"; }

  void onPointerMove(CanvasController& canvas, const CanvasEvent& event) override {
    const Placement* placement = canvas.activePlacement();
    // Without an active placement there is no page to convert the screen point to, so the move is
    // ignored.
    if (!placement) return;
    editor::Editor& editor = canvas.editor();
    std::optional<TextHit> hit = hitTestContainers(text_.containers(), editor.doc(),
                                                   canvas.toPage(*placement, event.screen));
    if (!hit) return;
    const model::OrderedPositions first = start_.range();
    model::TextPosition anchor = start_.anchor;
    model::TextPosition focus = hit->position;
    if (granularity_ == TextGranularity::Word) {
      anchor = first.start;
    } else if (granularity_ == TextGranularity::Paragraph) {
      const model::Value& paragraphs = editor::editedStory(editor)["paragraphs"];
      // The anchor changes sides so that the pressed paragraph stays selected in full. After a
      // triple press in paragraph 3, moving to paragraph 1 selects from the end of 3 back to the
      // start of 1; moving to 5 selects from the start of 3 to the end of 5.
      const bool backwards = focus.para < first.start.para;
      anchor = backwards ? first.end : first.start;
      focus = backwards
                  ? model::TextPosition{focus.para, 0}
                  : model::TextPosition{focus.para, model::paragraphLength(paragraphs[focus.para])};
    }
    editor::setTextSelection(editor, anchor, focus);
    text_.scrollCaretIntoView();
    canvas.invalidate();
  }

  void onPointerUp(CanvasController& canvas, const CanvasEvent&) override {
    // Left until the release; the moves themselves only set the selection, scroll and repaint.
    editor::followCaretFrame(canvas.editor());
  }

  // A drag records nothing; the selection it made stays.
  void onCancel(CanvasController&) override {}

 private:
  TextCanvas& text_;
  TextGranularity granularity_;
  editor::TextSelection start_;
};

}  // namespace

// Reads the selection at the time of the call, so the press must have set it before. Returns null
// when no text is being edited. The gesture holds a reference to the TextCanvas, which must
// outlive it.
std::unique_ptr<Gesture> makeTextDragGesture(TextCanvas& text, TextGranularity granularity) {
  std::optional<editor::TextSelection> start = editor::textSelection(text.controller().editor());
  if (!start) return nullptr;
  return std::make_unique<TextDrag>(text, granularity, *start);
}

}  // namespace brisle::canvas
