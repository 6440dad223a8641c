/*
 * Opens a container file in the editor, or tells the caller which document importer has to handle
 * the file instead. openFile turns the request down while the application is busy, checks the file
 * name, reads the container, registers its embedded fonts, and then replaces the document and
 * resets the save state. Because reading comes before these changes, a container that fails to
 * read leaves the current document in place.
 */
#include <iostream>

#include "brisle/editor/document_files.h"
#include "brisle/editor/interface_texts.h"
#include "brisle/model/container.h"
#include "brisle/typeset/fonts/font_registry.h"

namespace brisle::editor {

void registerDocumentFonts(typeset::HbFontRegistry& fonts, const Value& doc,
                           const model::AssetStore& assets) {
  for (const auto& member : doc["assets"].members()) {
    const Value& asset = member.value;
    if (asset["kind"].asStringView() != "font") continue;
    model::SharedBytes bytes = assets.get(member.key);
    if (!bytes || bytes->empty()) continue;
    // One font that fails is logged and passed over, so the others still register and the document
    // still opens.
    try {
      fonts.registerFont(bytes, typeset::FaceSource::Document);
    } catch (const std::exception& error) {
      std::clog << "[brisle] embedded font " << asset["name"].asString() << " failed to register ("
                << error.what() << ")\n";
    }
  }
}

OpenResult openFile(Editor& editor, ApplicationState& state, typeset::HbFontRegistry* fonts,
                    const FileToOpen& file) {
  OpenResult result;
  if (state.refusedWhileBusy()) {
    result.outcome = OpenOutcome::Busy;
    return result;
  }
  if (!model::hasContainerExtension(file.name)) {
    // A name with neither the container extension nor an importer falls through and is tried as a
    // container.
    if (const auto* importer = editor.extensions().documentImporterFor(file.name, {})) {
      result.outcome = OpenOutcome::Import;
      result.importerId = importer->id;
      return result;
    }
  }
  model::LoadResult loaded;
  try {
    loaded = model::readContainer(file.bytes);
  } catch (const std::exception& error) {
    state.notify(t("toast.openFailed", {{"name", file.name}, {"error", error.what()}}),
                 NoticeKind::Error);
    return result;
  }
  // Must come before replaceDocument, since loaded.doc and loaded.assets are moved away there.
  if (fonts) registerDocumentFonts(*fonts, loaded.doc, loaded.assets);
  editor.replaceDocument(std::move(loaded.doc), std::move(loaded.assets), file.path);
  editor.history().markSaved();
  // From here on saveFileName proposes this file's name, and prepareSave hands the same target
  // back for a plain Save.
  state.update(Value::object(
      {{"saveTarget", Value::object({{"name", file.name},
                                     {"path", file.path ? Value(*file.path) : Value()},
                                     {"handle", file.handle}})},
       {"untitledName", nullptr},
       {"backstage", false}}));
  editor.notify();
  if (!loaded.warnings.empty()) {
    for (const std::string& warning : loaded.warnings)
      std::clog << "[brisle] " << file.name << ": " << warning << "\n";
    state.notify(std::to_string(loaded.warnings.size()) + " warning(s) while opening.",
                 NoticeKind::Warning);
  }
  result.outcome = OpenOutcome::Opened;
  result.warnings = std::move(loaded.warnings);
  return result;
}

}  // namespace brisle::editor
