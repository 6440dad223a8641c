// Misspelled words of the edited story, underlined with a red wavy line on
// the overlay (never on the page layer, so they are never exported).
//
// The words come from the editor's spell checker through a cache that
// checks a paragraph again only when it changed; their rectangles are
// measured once per set of shown frames and marked words, and only mapped
// to the screen on each frame, so pointer moves and the caret blink cost no
// text geometry.

#include <cmath>
#include <memory>

#include "brisle/canvas/canvas_controller.h"
#include "brisle/canvas/text_canvas.h"
#include "brisle/editor/editor.h"
#include "brisle/editor/spelling.h"
#include "brisle/editor/text_editing.h"
#include "brisle/render/overlays.h"
#include "text/text_gestures.h"

namespace brisle::canvas {

namespace {

constexpr std::string_view MISSPELLED = "#e0231a";
// The wave: a zigzag of this period and amplitude in screen pixels.
constexpr double WAVE_PERIOD = 4;
constexpr double WAVE_AMPLITUDE = 1.25;

struct SpellingMarks {
  editor::MisspellingCache words;
  // Rectangles of the marked words, per frame key, for the frames shown.
  std::vector<const typeset::FrameLayout*> frames;
  model::Value story;
  std::uint64_t generation = 0;
  std::size_t count = 0;
  std::vector<typeset::FrameSelection> rects;
};

model::PathCommands wave(model::Point from, model::Point to) {
  model::PathCommands path;
  const double dx = to.x - from.x, dy = to.y - from.y;
  const double length = std::hypot(dx, dy);
  if (length < 1) return path;
  const double ux = dx / length, uy = dy / length;
  const double nx = -uy, ny = ux;  // towards the line below
  path.push_back(model::moveTo(from.x, from.y));
  const int steps = std::max(2, static_cast<int>(std::ceil(length / (WAVE_PERIOD / 2))));
  for (int i = 1; i <= steps; ++i) {
    const double along = length * i / steps;
    const double side = (i % 2 ? 1 : -1) * WAVE_AMPLITUDE;
    path.push_back(model::lineTo(from.x + ux * along + nx * side, from.y + uy * along + ny * side));
  }
  return path;
}

void measure(SpellingMarks& marks, const editor::Editor& editor, const std::string& storyId,
             const std::vector<editor::MisspelledWord>& words,
             const typeset::DocumentLayout& layout) {
  marks.rects.clear();
  for (const editor::MisspelledWord& word : words) {
    const typeset::SelectionRects found = typeset::selectionRects(
        layout, editor.doc(), storyId, {word.para, word.from}, {word.para, word.to});
    for (const typeset::FrameSelection& frame : found) {
      auto same = std::find_if(marks.rects.begin(), marks.rects.end(),
                               [&](const auto& known) { return known.frameId == frame.frameId; });
      if (same == marks.rects.end()) {
        marks.rects.push_back(frame);
      } else {
        same->rects.insert(same->rects.end(), frame.rects.begin(), frame.rects.end());
      }
    }
  }
}

void drawSpelling(const CanvasController& canvas, const TextCanvas& text, SpellingMarks& marks,
                  render::OverlayList& out) {
  editor::Editor& editor = canvas.editor();
  const std::shared_ptr<editor::SpellChecker>& checker = editor.services().spelling;
  if (!checker) return;
  const std::optional<editor::TextSelection> selection = editor::textSelection(editor);
  if (!selection) return;
  const model::Value story = editor.doc()["stories"][selection->storyId];
  if (!story.isObject()) return;
  const std::vector<editor::MisspelledWord>& words =
      marks.words.words(editor.doc(), story, *checker);
  if (words.empty()) return;
  const TextCanvas::ShownText shown = text.shownText();
  std::vector<const typeset::FrameLayout*> frames;
  for (const TextContainer& container : shown.containers)
    frames.push_back(container.frame);
  if (frames != marks.frames || !marks.story.sameNode(story) ||
      marks.generation != checker->generation() || marks.count != words.size()) {
    measure(marks, editor, selection->storyId, words, shown.layout);
    marks.frames = std::move(frames);
    marks.story = story;
    marks.generation = checker->generation();
    marks.count = words.size();
  }
  for (const TextContainer& container : shown.containers) {
    const std::optional<model::Matrix> toScreen = text.screenMatrix(container);
    if (!toScreen) continue;
    for (const typeset::FrameSelection& frame : marks.rects) {
      if (frame.frameId != container.frameKey) continue;
      for (const typeset::SelectionRect& r : frame.rects) {
        const double bottom = r.y + r.height;
        out.stroke(wave(model::applyToPoint(*toScreen, {r.x, bottom}),
                        model::applyToPoint(*toScreen, {r.x + r.width, bottom})),
                   {MISSPELLED, 1, {}});
      }
    }
  }
}

}  // namespace

void addSpellingOverlay(CanvasController& canvas, std::shared_ptr<TextCanvas> text) {
  auto marks = std::make_shared<SpellingMarks>();
  canvas.addOverlayDrawer(OverlayLayer::TextState,
                          [text, marks](const CanvasController& c, render::OverlayList& out) {
                            drawSpelling(c, *text, *marks, out);
                          });
}

}  // namespace brisle::canvas
