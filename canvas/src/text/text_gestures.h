#pragma once

// The pieces of canvas text editing that the controller knows only by
// their interfaces: the drag that extends a text selection and the drawer
// of the text state.

#include <memory>

#include "brisle/canvas/tool.h"

namespace brisle::canvas {

class CanvasController;
class TextCanvas;

// What a drag extends by: characters after a single press, whole words
// after a double press, whole paragraphs after a triple press.
enum class TextGranularity : unsigned char { Character, Word, Paragraph };

std::unique_ptr<Gesture> makeTextDragGesture(TextCanvas& text, TextGranularity granularity);

// Caret, selection, composition underline and cell highlight of the
// edited story, in the text-state layer.
void addTextOverlay(CanvasController& canvas, std::shared_ptr<TextCanvas> text);
// Red wavy lines under the misspelled words of the edited story.
void addSpellingOverlay(CanvasController& canvas, std::shared_ptr<TextCanvas> text);

}  // namespace brisle::canvas
