/*
 * Splits saving in two around the writing itself, which is left to the caller. prepareSave gathers
 * the bytes, suggested name, filters and target without changing the editor. Once the file is
 * written, completeSave marks the history as saved and records the new target; if writing fails,
 * failSave shows the message and leaves the save state alone.
 */
#include <string>

#include "brisle/editor/document_files.h"
#include "brisle/editor/interface_texts.h"
#include "brisle/model/container.h"

namespace brisle::editor {

SaveRequest prepareSave(const Editor& editor, const ApplicationState& state, SaveKind kind,
                        const typeset::HbFontRegistry* fonts, bool embedFonts) {
  // Embedded fonts go into a copy made for the file, so the open document doesn't gain them.
  PublicationCopy copy = embedFonts && fonts
                             ? embedSystemFonts(editor.doc(), editor.assets(), fonts)
                             : PublicationCopy{editor.doc(), editor.assets()};
  SaveRequest request;
  request.bytes = model::writeContainer(copy.doc, copy.assets);
  request.suggestedName =
      saveFileName(editor, state) + "." + std::string(model::CONTAINER_EXTENSION);
  request.filters = Value::array(
      {Value::object({{"name", model::CONTAINER_DESCRIPTION},
                      {"extensions", Value::array({Value(model::CONTAINER_EXTENSION)})}})});
  // A kind other than Save gets a null target, so the request doesn't point back to the earlier
  // file.
  request.target = kind == SaveKind::Save ? state.saveTarget() : Value();
  request.mimeType = std::string(model::CONTAINER_MEDIA_TYPE);
  return request;
}

void completeSave(Editor& editor, ApplicationState& state, const Value& written) {
  editor.history().markSaved();
  const Value& path = written["path"];
  // A missing or empty path clears the editor's file path, so one from an earlier save doesn't
  // linger.
  editor.setFilePath(path.isString() && !path.asString().empty()
                         ? std::optional<std::string>(path.asString())
                         : std::nullopt);
  Value target = Value::object({{"name", written["name"]},
                                {"path", path.isString() ? path : Value()},
                                {"handle", written["handle"]}});
  state.update(Value::object({{"saveTarget", target}, {"untitledName", nullptr}}));
  editor.notify();
  state.notify(t("toast.saved", {{"name", written["name"].asString()}}), NoticeKind::Success);
}

void failSave(ApplicationState& state, std::string_view message) {
  state.notify(std::string(message), NoticeKind::Error);
}

}  // namespace brisle::editor
