// The clipboard as the shell reaches it: what a copy or cut writes (plain
// text, HTML and the private format) and what a paste does with the data a
// clipboard event or the system clipboard offered. The remembered payload
// lives here, one per window.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include "brisle/editor/clipboard.h"
#include "brisle/editor/document_files.h"
#include "brisle/editor/editor.h"
#include "brisle/model/json.h"
#include "core_context.h"

namespace brisle::web {

namespace {

using emscripten::val;

editor::ClipboardSession& session() {
  static editor::ClipboardSession clipboard;
  return clipboard;
}

std::optional<std::string> optionalText(const val& record, const char* key) {
  val member = record[key];
  if (!member.isString()) return std::nullopt;
  return member.as<std::string>();
}

// {plainText, html, privateJson, mime} of the copied or cut selection, or
// null when nothing is selected.
val clipboardCopy(bool cut) {
  editor::Editor* e = coreContext().editor;
  if (!e) return val::null();
  std::optional<editor::ClipboardPayload> payload = session().copyOrCut(*e, cut);
  if (!payload) return val::null();
  val out = val::object();
  out.set("plainText", payload->plainText);
  out.set("html", editor::clipboardHtml(*payload));
  out.set("privateJson", editor::writeClipboardJson(*payload));
  out.set("mime", std::string(editor::CLIPBOARD_MIME));
  return out;
}

// A clipboard event's data: {privateJson?, plainText?, html?,
// canvasCentre?: {x, y}}.
bool clipboardPaste(val offer) {
  editor::Editor* e = coreContext().editor;
  if (!e) return false;
  editor::ClipboardOffer data{optionalText(offer, "privateJson"), optionalText(offer, "plainText"),
                              optionalText(offer, "html"), std::nullopt};
  val centre = offer["canvasCentre"];
  if (centre.isTrue() && centre["x"].isNumber() && centre["y"].isNumber())
    data.canvasCentre = model::Point{centre["x"].as<double>(), centre["y"].as<double>()};
  return session().pasteOffer(*e, data);
}

// The Paste command: the system clipboard's text when it could be read,
// else the remembered payload.
bool clipboardPasteText(val text) {
  editor::Editor* e = coreContext().editor;
  if (!e) return false;
  if (text.isString()) return session().pasteText(*e, text.as<std::string>());
  return session().pasteRemembered(*e);
}

// The open dialog's filter of Picture from File… and Change Picture….
std::string pictureFilters() {
  return model::toJson(editor::pictureFilters());
}

}  // namespace

EMSCRIPTEN_BINDINGS(brisle_clipboard) {
  emscripten::function("pictureFilters", &pictureFilters);
  emscripten::function("clipboardCopy", &clipboardCopy);
  emscripten::function("clipboardPaste", &clipboardPaste);
  emscripten::function("clipboardPasteText", &clipboardPasteText);
}

}  // namespace brisle::web
