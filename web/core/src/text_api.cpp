// The bindings of typing on the page: the hidden text input hands its
// events over as plain records, asks where to sit and tells the time for
// the caret's blink. Everything else is the canvas's text editing.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>

#include "brisle/canvas/canvas_controller.h"
#include "brisle/canvas/text_canvas.h"
#include "brisle/editor/application_state.h"
#include "brisle/editor/editor.h"
#include "brisle/editor/text_editing.h"
#include "brisle/editor/text_formatting.h"
#include "brisle/model/chain_ops.h"
#include "brisle/model/json.h"
#include "core_context.h"

namespace brisle::web {

namespace {

using model::Value;

// Refusals become warnings; a link that would move a frame's text asks
// with the platform's plain confirmation.
canvas::LinkCallbacks linkCallbacks() {
  canvas::LinkCallbacks callbacks;
  callbacks.onLinkRefused = [](const std::string& message) {
    if (editor::ApplicationState* app = coreContext().app)
      app->notify(message, editor::NoticeKind::Warning);
    notifyShell();
  };
  callbacks.onConfirmLink = [](const std::string&, const std::string&) {
    const std::string question = std::string(model::LINK_CONFIRM_QUESTION) + "\n\n" +
                                 std::string(model::LINK_CONFIRM_DETAIL);
    emscripten::val confirm = emscripten::val::global("confirm");
    return !confirm.isUndefined() && confirm(question).as<bool>();
  };
  return callbacks;
}

canvas::TextCanvas* textCanvas() {
  editor::Editor* editor = coreContext().editor;
  if (!editor) return nullptr;
  canvas::CanvasController* controller = canvas::getCanvasController(*editor);
  if (!controller) return nullptr;
  canvas::TextCanvas& text = canvas::installTextEditing(*controller);
  if (!text.linkCallbacks().onLinkRefused) text.setLinkCallbacks(linkCallbacks());
  return &text;
}

canvas::EventKind kindOf(std::string_view type) {
  if (type == "compositionstart") return canvas::EventKind::CompositionStart;
  if (type == "compositionupdate") return canvas::EventKind::CompositionUpdate;
  if (type == "compositionend") return canvas::EventKind::CompositionEnd;
  if (type == "input") return canvas::EventKind::TextInput;
  return canvas::EventKind::KeyDown;
}

// {type, key, code, shiftKey, altKey, ctrlKey, metaKey, repeat, data,
// inputType, timeStamp} as the DOM event had them; true when handled.
bool textEvent(const std::string& recordJson) {
  canvas::TextCanvas* text = textCanvas();
  if (!text) return false;
  const Value record = model::parseJson(recordJson);
  canvas::CanvasEvent event;
  event.kind = kindOf(record["type"].asStringView());
  event.key = record["key"].asString();
  event.code = record["code"].asString();
  event.modifiers = {record["shiftKey"].isTrue(), record["altKey"].isTrue(),
                     record["ctrlKey"].isTrue(), record["metaKey"].isTrue()};
  event.repeat = record["repeat"].isTrue();
  event.text = record["data"].asString();
  event.inputType = record["inputType"].asString();
  event.timeMs = record["timeStamp"].asNumber();
  const bool handled = text->handleEvent(event);
  if (handled) notifyShell();
  return handled;
}

bool textIsEditing() {
  return coreContext().editor && editor::isEditingText(*coreContext().editor);
}

void textEndOfTurn() {
  if (canvas::TextCanvas* text = textCanvas()) text->endOfTurn();
}

void textSetPlatform(bool apple) {
  if (canvas::TextCanvas* text = textCanvas())
    text->setPlatform(apple ? canvas::KeyPlatform::Apple : canvas::KeyPlatform::Other);
}

// True when the caret turned on or off, so the overlay needs a repaint.
bool textTick(double nowMs) {
  canvas::TextCanvas* text = textCanvas();
  if (!text || !editor::isEditingText(*coreContext().editor) || !text->tick(nowMs)) return false;
  text->controller().invalidate();
  notifyShell();
  return true;
}

// {left, top, height, fontSize} in CSS pixels of the canvas host, or null
// when no caret is shown.
std::string textInputPlacement() {
  canvas::TextCanvas* text = textCanvas();
  if (!text) return "null";
  std::optional<canvas::InputPlacement> placement = text->inputPlacement();
  if (!placement) return "null";
  return model::toJson(Value::object({{"left", placement->left},
                                      {"top", placement->top},
                                      {"height", placement->height},
                                      {"fontSize", placement->fontSize}}));
}

Value textState(editor::Editor& editor) {
  std::optional<editor::TextSelection> selection = editor::textSelection(editor);
  if (!selection) return Value::object({{"editing", false}});
  const canvas::CanvasController* controller = canvas::getCanvasController(editor);
  const canvas::TextCanvas* text = controller ? canvas::textCanvasOf(*controller) : nullptr;
  auto story = editor.layout().stories.find(selection->storyId);
  const bool overflow = story != editor.layout().stories.end() && story->second.overflow;
  return Value::object({{"editing", true},
                        {"storyId", selection->storyId},
                        {"frameId", selection->frameId},
                        {"anchor", editor::positionToValue(selection->anchor)},
                        {"focus", editor::positionToValue(selection->focus)},
                        {"composing", text && text->isComposing()},
                        {"overflow", overflow}});
}

const bool TEXT_SECTION = [] {
  // The section reads the layout of the version (the canvas lays it out
  // for the caret anyway), which takes the window's editor itself.
  addStateSection("text", [](const editor::Editor&) { return textState(*coreContext().editor); });
  return true;
}();

}  // namespace

}  // namespace brisle::web

EMSCRIPTEN_BINDINGS(brisle_text) {
  emscripten::function("textEvent", &brisle::web::textEvent);
  emscripten::function("textIsEditing", &brisle::web::textIsEditing);
  emscripten::function("textEndOfTurn", &brisle::web::textEndOfTurn);
  emscripten::function("textSetPlatform", &brisle::web::textSetPlatform);
  emscripten::function("textTick", &brisle::web::textTick);
  emscripten::function("textInputPlacement", &brisle::web::textInputPlacement);
}
