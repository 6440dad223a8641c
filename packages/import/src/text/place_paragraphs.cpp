// Placing converted paragraphs: at the caret when text is being edited,
// otherwise as a new text frame on the active page's margin box.

#include "brisle/import/errors.h"
#include "brisle/import/text_import.h"
#include "brisle/model/factories.h"
#include "brisle/model/item_ops.h"
#include "brisle/model/text.h"
#include "text/paragraph_builder.h"

namespace brisle::import {
namespace {

// A drop point this close to the bottom of the margin box would leave no
// room for text, so the frame keeps the whole box.
constexpr double MIN_DROP_HEIGHT = 36;

std::string plainTextOf(const std::vector<model::Value>& paragraphs) {
  std::string text;
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    // Line breaks go between paragraphs only, so there is none after the last.
    if (i > 0) text += '\n';
    text += model::paragraphText(paragraphs[i]);
  }
  return text;
}

}  // namespace

// Only the height of the drop point matters; the left edge and width stay those of the margin box.
// With a box from y = 50 to 750, a drop at 300 gives a frame 450 high, while one at 714 or lower,
// or at 50 or above, gives the whole box.
model::Rect textPlacementBox(const model::Rect& marginBox, std::optional<model::Point> point) {
  model::Rect box = marginBox;
  const double bottom = marginBox.y + marginBox.height;
  if (point && point->y > marginBox.y && point->y < bottom - MIN_DROP_HEIGHT) {
    box.y = point->y;
    box.height = bottom - point->y;
  }
  return box;
}

// Has two outcomes: a paste into the text being edited, where `point` and `frameName` play no
// part, or a new frame with its own story. Either way the result carries the id of the frame that
// received the text, along with the caller's warnings.
ItemImportResult insertParagraphsAsText(ImportEditor& editor, std::vector<model::Value> paragraphs,
                                        std::vector<std::string> warnings,
                                        std::optional<model::Point> point,
                                        const std::string& frameName) {
  // An empty import still gets one empty paragraph, so neither path below works with an empty
  // list.
  if (paragraphs.empty()) paragraphs.push_back(simpleParagraph(""));

  if (auto editedFrame = editor.editedTextFrameId()) {
    // The paragraphs travel both as records and as plain text, in one clipboard value.
    const std::string plainText = plainTextOf(paragraphs);
    editor.pasteClipboard(model::Value::object({{"kind", "brisle-clipboard"},
                                                {"paragraphs", model::Value::array(paragraphs)},
                                                {"plainText", plainText}}));
    return ItemImportResult{std::move(editedFrame), std::move(warnings)};
  }

  const model::Rect box = textPlacementBox(editor.activeMarginBox(), point);
  const model::Value story =
      model::createStory().with("paragraphs", model::Value::array(std::move(paragraphs)));
  // The frame refers to its story by id, so the story has to be created first. Both are added to
  // the document in the same edit.
  model::Value frame = model::createTextFrame(box, story["id"].asStringView());
  frame = frame.with("columns", editor.doc()["setup"]["columns"]);
  if (!frameName.empty()) frame = frame.with("name", frameName);
  const std::string frameId = frame["id"].asString();
  const std::string containerId = editor.activeContainerId();

  try {
    editor.applyEdit(
        "Import text",
        [&](model::Draft& draft) {
          model::addTextFrameWithStory(draft, containerId, frame, story);
        },
        model::Value::object(
            {{"itemIds", model::Value::array({model::Value(frameId)})}, {"text", nullptr}}));
  } catch (const model::OperationError& error) {
    // Callers see a refused edit as an import failure with the same message; exceptions of other
    // types pass through unchanged.
    throw ImportError(error.what());
  }
  return ItemImportResult{frameId, std::move(warnings)};
}

}  // namespace brisle::import
