// Copy, cut and paste on the editor, and the rules that choose what a
// paste does with what the clipboard offers.

#include <algorithm>
#include <set>

#include "brisle/editor/clipboard.h"
#include "brisle/editor/editor.h"
#include "brisle/editor/item_selection.h"
#include "brisle/editor/text_editing.h"
#include "brisle/import/html.h"
#include "brisle/model/copy_ops.h"
#include "brisle/model/factories.h"
#include "brisle/model/item_ops.h"
#include "brisle/model/picture_ops.h"
#include "brisle/model/story_ops.h"
#include "brisle/model/text.h"

namespace brisle::editor {

namespace {

using model::TextPosition;
using model::Value;

// Turns the selection into a clipboard payload and brings payloads, HTML or plain text back into
// the publication. Copying prefers a text selection to selected items, and cutting is that copy
// followed by a delete. Pasted text is worked into a copy of the edited story, which one
// transaction then records together with the new caret; pasted items and new text frames are added
// in a transaction and selected after it. ClipboardSession remembers the last payload copied
// through it and uses it when the plain text on offer matches.
constexpr const char* PASTE_LABEL = "Paste";

// Negative numbers become 0 before the cast, since converting a negative double to an unsigned
// type is undefined. The upper bounds depend on the story and are left to clampPosition.
TextPosition positionOf(const Value& value) {
  return {static_cast<std::size_t>(std::max(0.0, value["para"].asNumber(0))),
          static_cast<std::size_t>(std::max(0.0, value["offset"].asNumber(0)))};
}

Value positionValue(const TextPosition& position) {
  return Value::object({{"para", position.para}, {"offset", position.offset}});
}

// The ordered, clamped range of the text selection.
model::OrderedPositions textRange(const Value& story, const Value& textSelection) {
  return model::orderPositions(model::clampPosition(story, positionOf(textSelection["anchor"])),
                               model::clampPosition(story, positionOf(textSelection["focus"])));
}

// Newlines stand between paragraphs only, so one paragraph gives its bare text and no paragraphs
// give an empty string.
std::string joinParagraphTexts(const Value& paragraphs) {
  std::string text;
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    if (i > 0) text += '\n';
    text += model::paragraphText(paragraphs[i]);
  }
  return text;
}

// The stories and pictures the items show, groups searched too, in the
// order they first appear.
void collectShown(const Value& items, std::vector<std::string>& storyIds,
                  std::vector<std::string>& assetIds) {
  // Linked frames show the same story and a picture can be placed twice, so an id already listed
  // is passed over. The search is linear to keep the order of first appearance, which decides the
  // order of the plain text.
  auto addOnce = [](std::vector<std::string>& list, const Value& id) {
    if (id.isString() && std::find(list.begin(), list.end(), id.asString()) == list.end())
      list.push_back(id.asString());
  };
  for (const Value& item : items.elements()) {
    std::string_view type = item["type"].asStringView();
    if (type == "text") addOnce(storyIds, item["storyId"]);
    if (type == "image") addOnce(assetIds, item["assetId"]);
    if (type == "table")
      for (const Value& row : item["cells"].elements())
        for (const Value& cell : row.elements())
          addOnce(storyIds, cell["storyId"]);
    if (type == "group") collectShown(item["children"], storyIds, assetIds);
  }
}

// Packs the selected items with what they refer to. A story is taken whole even when only one of
// its linked frames is selected. References without a record in the publication are left out.
ClipboardPayload itemPayload(const Editor& editor, std::vector<Value> selected) {
  ClipboardPayload payload;
  payload.items = Value::array(std::move(selected));
  std::vector<std::string> storyIds, assetIds;
  collectShown(payload.items, storyIds, assetIds);
  const Value& doc = editor.doc();
  std::vector<model::Member> stories, assets;
  std::string plain;
  for (const std::string& id : storyIds) {
    const Value& story = doc["stories"][id];
    if (!story.isObject()) continue;
    stories.push_back({id, story});
    // A blank line separates stories: "A" and then "B\nC" give "A\n\nB\nC". Nothing is put before
    // the first story that has text.
    if (!plain.empty()) plain += "\n\n";
    plain += joinParagraphTexts(story["paragraphs"]);
  }
  for (const std::string& id : assetIds) {
    const Value& asset = doc["assets"][id];
    if (!asset.isObject()) continue;
    assets.push_back({id, asset});
    // When the store has no bytes for the picture, its asset record is still copied, just without
    // data.
    if (model::SharedBytes bytes = editor.assets().get(id)) payload.assetData[id] = *bytes;
  }
  payload.stories = Value::object(std::move(stories));
  payload.assets = Value::object(std::move(assets));
  payload.plainText = std::move(plain);
  return payload;
}

// One transaction "Paste" that replaces the selected text through
// `insert`, with the caret after what was inserted.
bool replaceSelectedText(Editor& editor,
                         const std::function<TextPosition(Value&, TextPosition)>& insert) {
  // False without a text selection or when its story is gone; nothing has been changed by then.
  const Value& textSelection = editor.selection()["text"];
  if (!textSelection.isObject()) return false;
  std::string storyId = textSelection["storyId"].asString();
  Value story = editor.doc()["stories"][storyId];
  if (!story.isObject()) return false;
  model::OrderedPositions range = textRange(story, textSelection);
  // The local story is changed step by step: first the selected range goes, then `insert` works on
  // the shortened story from the caret the deletion returned. Positions taken before the deletion
  // would no longer fit. `insert` returns the caret that follows the new text.
  TextPosition caret = model::deleteRange(story, range.start, range.end);
  caret = insert(story, caret);
  // The caret after the paste is worked out beforehand and handed to the transaction, so that text
  // and caret are recorded as one step. Anchor and focus are equal, which leaves nothing selected.
  Value after = editor.selection().with(
      "text",
      textSelection.with("anchor", positionValue(caret)).with("focus", positionValue(caret)));
  model::EditOptions options;
  options.selectionAfter = after;
  return editor.apply(
      PASTE_LABEL,
      [&](model::Draft& draft) {
        draft.set({"stories", storyId}, story);
      },
      options);
}

bool pasteItems(Editor& editor, const ClipboardPayload& payload, double offset) {
  // Bytes go into the store before the transaction, so the asset records it adds already have
  // their data. An id the store knows keeps its present bytes.
  for (const auto& [id, bytes] : payload.assetData)
    if (!editor.assets().has(id)) editor.assets().set(id, bytes);
  std::string container = editor.activeContainerId();
  std::vector<Value> items(payload.items.elements().begin(), payload.items.elements().end());
  std::vector<std::string> pasted;
  // Assets are added before the items that refer to them, and ones the publication already holds
  // are not added again. The ids for the new selection come out of the edit through `pasted`, and
  // the same offset is used for both directions.
  editor.apply(PASTE_LABEL, [&](model::Draft& draft) {
    if (payload.assets.isObject())
      for (const auto& member : payload.assets.members())
        if (!draft.has({"assets", member.key})) model::addAsset(draft, member.value);
    pasted = model::pasteItems(draft, container, items, payload.stories, offset, offset);
  });
  if (pasted.empty()) return false;
  std::vector<Value> ids(pasted.begin(), pasted.end());
  // Setting text to null ends any text editing, so the pasted items themselves are the selection.
  editor.select(Value::object({{"itemIds", Value::array(std::move(ids))}, {"text", nullptr}}));
  return true;
}

// A frame holding the text, selected: around the middle of the visible
// canvas when given, else centred on the page.
bool pasteAsTextFrame(Editor& editor, std::string_view text,
                      std::optional<model::Point> canvasCentre) {
  // Text of nothing but white space makes no frame.
  if (text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos) return false;
  std::string normalised;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both \r\n and a lone \r become one \n, so "a\r\nb\rc" turns into "a\nb\nc" and no carriage
    // return reaches the story.
    if (text[i] == '\r') {
      normalised += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      normalised += text[i];
    }
  }
  model::Rect box;
  if (canvasCentre) {
    box = {canvasCentre->x - CANVAS_PASTE_WIDTH / 2, canvasCentre->y - CANVAS_PASTE_HEIGHT / 2,
           CANVAS_PASTE_WIDTH, CANVAS_PASTE_HEIGHT};
  } else {
    const Value& setup = editor.doc()["setup"];
    double pageWidth = setup["width"].asNumber(0), pageHeight = setup["height"].asNumber(0);
    // At most 60% of the page width and 40% of its height, capped at 360 by 200. A 612 by 792 page
    // gives min(367.2, 360) = 360 and min(316.8, 200) = 200, with the corner at (126, 296).
    double width = std::min(pageWidth * 0.6, 360.0), height = std::min(pageHeight * 0.4, 200.0);
    box = {(pageWidth - width) / 2, (pageHeight - height) / 2, width, height};
  }
  // The story comes first because the frame is created with its id; both are then added in one
  // transaction, so one undo removes them together.
  Value story = model::createStory(normalised);
  Value frame = model::createTextFrame(box, story["id"].asString());
  std::string container = editor.activeContainerId();
  editor.apply(PASTE_LABEL, [&](model::Draft& draft) {
    model::addTextFrameWithStory(draft, container, frame, story);
  });
  editor.select(Value::object({{"itemIds", Value::array({frame["id"]})}, {"text", nullptr}}));
  return true;
}

}  // namespace

// While text is edited the items are not considered: a bare caret copies nothing, although its
// frame is selected too.
std::optional<ClipboardPayload> copySelection(const Editor& editor) {
  const Value& textSelection = editor.selection()["text"];
  if (textSelection.isObject()) {
    const Value& story = editor.doc()["stories"][textSelection["storyId"].asStringView()];
    if (!story.isObject()) return std::nullopt;
    model::OrderedPositions range = textRange(story, textSelection);
    if (range.start == range.end) return std::nullopt;
    ClipboardPayload payload;
    payload.paragraphs = model::extractParagraphs(story, range.start, range.end);
    payload.plainText = joinParagraphTexts(payload.paragraphs);
    return payload;
  }
  std::vector<Value> selected = editor.selectedItems();
  if (selected.empty()) return std::nullopt;
  return itemPayload(editor, std::move(selected));
}

// During text editing this acts like the Delete key and keeps the edit going; otherwise the items
// go and the selection is cleared.
bool deleteSelectedContent(Editor& editor) {
  if (isEditingText(editor)) return deleteForward(editor);
  bool deleted = deleteSelection(editor);
  editor.clearSelection();
  return deleted;
}

// Deletes only when something was copied. With a bare caret there is no payload, so a cut does not
// remove the next character as deleteForward would.
std::optional<ClipboardPayload> cutSelection(Editor& editor) {
  std::optional<ClipboardPayload> payload = copySelection(editor);
  if (payload) deleteSelectedContent(editor);
  return payload;
}

// Items come first and need no text selection; they are pasted as items even while text is edited.
// Paragraphs and plain text need a place in a story, and without one the result is false.
bool pastePayload(Editor& editor, const ClipboardPayload& payload, double offset) {
  if (payload.hasItems()) return pasteItems(editor, payload, offset);
  if (!editor.selection()["text"].isObject()) return false;
  if (payload.hasParagraphs())
    return replaceSelectedText(editor, [&](Value& story, TextPosition caret) {
      // Into an empty paragraph the first pasted one comes with its style,
      // so a pasted heading stays a heading.
      const Value& target = story["paragraphs"][caret.para];
      // This looks at the story after the selected text was removed, so replacing the whole text
      // of a paragraph counts as pasting into an empty one.
      if (model::paragraphLength(target) == 0) {
        const Value& first = payload.paragraphs[0];
        // The local properties are replaced, not merged, and become an empty record when the
        // pasted paragraph has none. This has to happen before insertParagraphs, which takes the
        // changed story.
        story = story.with(
            "paragraphs",
            story["paragraphs"].withElement(
                caret.para,
                target.with("styleId", first["styleId"])
                    .with("props", first["props"].isObject() ? first["props"] : Value::object())));
      }
      return model::insertParagraphs(story, caret, payload.paragraphs);
    });
  return pastePlainString(editor, payload.plainText);
}

bool pastePlainString(Editor& editor, std::string_view text) {
  return replaceSelectedText(editor, [&](Value& story, TextPosition caret) {
    return model::insertText(story, caret, text);
  });
}

std::optional<ClipboardPayload> ClipboardSession::copyOrCut(Editor& editor, bool cut) {
  std::optional<ClipboardPayload> payload = cut ? cutSelection(editor) : copySelection(editor);
  // A copy that yields nothing leaves the earlier payload remembered.
  if (payload) remembered_ = payload;
  return payload;
}

bool ClipboardSession::pasteText(Editor& editor, std::string_view text,
                                 std::optional<model::Point> canvasCentre) {
  // Equal plain text is taken as a sign that the clipboard still holds our own copy, so the full
  // payload is pasted with its formatting or items. Text from elsewhere that happens to be
  // identical is treated the same way.
  if (remembered_ && remembered_->plainText == text) return pastePayload(editor, *remembered_);
  if (editor.selection()["text"].isObject()) return pastePlainString(editor, text);
  return pasteAsTextFrame(editor, text, canvasCentre);
}

// Tries the private format, then HTML, then plain text. A readable private payload settles the
// matter, even if pasting it returns false; an unreadable one falls through to the other forms.
bool ClipboardSession::pasteOffer(Editor& editor, const ClipboardOffer& offer) {
  if (offer.privateJson)
    if (std::optional<ClipboardPayload> payload = readClipboardJson(*offer.privateJson))
      return pastePayload(editor, *payload);
  std::string plain = offer.plainText.value_or("");
  bool remembers = remembered_ && remembered_->plainText == plain;
  // HTML is used only inside a text edit. When the plain text matches the remembered payload it is
  // passed over, since pasteText can then paste that payload instead of a conversion of its HTML.
  if (offer.html && !remembers && editor.selection()["text"].isObject()) {
    ClipboardPayload converted;
    try {
      converted.paragraphs = Value::array(import::htmlToParagraphs(*offer.html));
    } catch (const std::exception&) {
      // A failed conversion leaves no paragraphs, which sends the paste on to the plain text.
      converted.paragraphs = Value();
    }
    if (converted.hasParagraphs()) {
      converted.plainText = plain;
      return pastePayload(editor, converted);
    }
  }
  return pasteText(editor, plain, offer.canvasCentre);
}

// False when nothing has been copied in this session yet.
bool ClipboardSession::pasteRemembered(Editor& editor) {
  return remembered_ && pastePayload(editor, *remembered_);
}

}  // namespace brisle::editor
