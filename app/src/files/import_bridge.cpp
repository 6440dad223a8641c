// The import plug-in inside the editor: item importers reach the editor
// through an ImportEditor over it, and every importer is listed in the
// editor's registry so that routing, menus and file dialogs see them.

#include <algorithm>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "brisle/editor/document_files.h"
#include "brisle/editor/interface_texts.h"
#include "brisle/import/errors.h"
#include "brisle/import/frame.h"
#include "brisle/import/session_editor.h"
#include "brisle/model/container.h"

namespace brisle::editor {

namespace {

// What an item importer sees of the editor. Text editing is not offered to
// importers here, so a text file always becomes a new text frame.
class EditorImportTarget : public import::ImportEditor {
 public:
  // Holds a reference only, so the target must not outlive the editor; record.import below makes
  // one on the stack for each import.
  explicit EditorImportTarget(Editor& editor) : editor_(editor) {}

  const model::Value& doc() const override { return editor_.doc(); }
  model::AssetStore& assets() override { return editor_.assets(); }
  std::string activeContainerId() const override { return editor_.activeContainerId(); }
  model::Rect activeMarginBox() const override {
    const std::size_t pages = editor_.doc()["pages"].size();
    const auto active =
        static_cast<std::size_t>(std::max(0.0, editor_.view()["activePage"].asNumber()));
    // Limits the active page to the pages that exist: with 3 pages an activePage of 7 gives index
    // 2, and a negative one was raised to 0 above. Without pages the index is 0, since pages - 1
    // would wrap around to a huge unsigned number.
    return import::marginBoxOfPage(editor_.doc(), std::min(active, pages == 0 ? 0 : pages - 1));
  }
  // An importer is told here that no text is being edited, so it has no cause to call
  // pasteClipboard, which throws.
  std::optional<std::string> editedTextFrameId() const override { return std::nullopt; }
  void pasteClipboard(const model::Value&) override {
    throw std::logic_error("importers never paste into edited text here");
  }
  void applyEdit(const std::string& label, const model::ChangeProcedure& procedure,
                 const model::Value& selection) override {
    model::EditOptions options;
    options.selectionAfter = selection;
    editor_.apply(label, procedure, options);
  }

 private:
  Editor& editor_;
};

// Both coordinates must be numbers; a position that lacks either one counts as no position at all.
std::optional<model::Point> pointOf(const Value& position) {
  if (!position["x"].isNumber() || !position["y"].isNumber()) return std::nullopt;
  return model::Point{position["x"].asNumber(), position["y"].asNumber()};
}

std::string joinWarnings(const std::vector<std::string>& warnings) {
  std::string joined;
  for (const std::string& warning : warnings) {
    if (!joined.empty()) joined += " · ";
    joined += warning;
  }
  return joined;
}

// The plug-in's records, made once: they hold no state of their own.
const import::ImporterRegistry& pluginImporters() {
  // A function-local static is set up on the first call, by one thread alone if several arrive
  // together. The pointers handed out by documentImporterById rely on this registry staying in
  // place.
  static const auto registry = [] {
    auto made = std::make_unique<import::ImporterRegistry>();
    import::importPlugin().activate(*made);
    return made;
  }();
  return *registry;
}

// Leaves out the wildcard "*", which would make a combined filter match every file, and adds the
// rest in order of first appearance without duplicates.
void addExtensions(std::vector<std::string>& into, const std::vector<std::string>& extensions) {
  for (const std::string& extension : extensions)
    if (extension != "*" && std::find(into.begin(), into.end(), extension) == into.end())
      into.push_back(extension);
}

Value filter(const std::string& name, const std::vector<std::string>& extensions) {
  std::vector<Value> list(extensions.begin(), extensions.end());
  return Value::object({{"name", name}, {"extensions", Value::array(std::move(list))}});
}

}  // namespace

// The plug-in keeps a reference to state and uses it later, whenever an importer reports warnings,
// so state must outlive the plug-in and the importers it registered.
Plugin editorImportPlugin(ApplicationState& state) {
  Plugin plugin;
  plugin.id = std::string(import::IMPORT_PLUGIN_ID);
  plugin.name = std::string(import::IMPORT_PLUGIN_NAME);
  // Activation has two steps: the import plug-in fills a private registry, then each of its
  // importers is wrapped in the editor's own record type and registered with the editor. The
  // dispose action returned at the end undoes both.
  plugin.activate = [&state](ExtensionRegistry& registry) {
    import::ImportPluginOptions options;
    options.onWarnings = [&state](const std::vector<std::string>& warnings,
                                  const std::string& fileName, import::ImportEditor&) {
      state.notify(fileName + ": " + joinWarnings(warnings), NoticeKind::Warning);
    };
    auto imports = std::make_shared<import::ImporterRegistry>();
    import::ImporterRegistry::Disposer disposeImports =
        import::createImportPlugin(std::move(options)).activate(*imports);

    std::vector<Unregister> unregister;
    for (const auto& importer : imports->importers()) {
      ImporterRecord record{importer->id, importer->label, importer->extensions,
                            importer->mimeTypes, nullptr};
      // Captures importer by value, because the loop's reference is gone by the time a file is
      // placed.
      record.import = [importer](Editor& editor, std::span<const std::uint8_t> bytes,
                                 const std::string& fileName, const Value& position) {
        EditorImportTarget target(editor);
        importer->import(target, bytes, fileName, pointOf(position));
        // The plug-in showed its warnings already.
        return ImportOutcome{};
      };
      unregister.push_back(registry.registerImporter(std::move(record)));
    }
    for (const auto& importer : imports->documentImporters()) {
      DocumentImporterRecord record{importer->id, importer->label, importer->extensions,
                                    importer->mimeTypes, nullptr};
      // Unlike an item importer, this one gets no editor: it returns the document, its assets and
      // the report's messages as warnings, and leaves the rest to the caller.
      record.open = [importer](std::span<const std::uint8_t> bytes, const std::string& fileName) {
        import::DocumentImportResult result =
            import::runDocumentImportNow(*importer, bytes, fileName);
        OpenedPublication opened{std::move(result.doc), std::move(result.assets), {}};
        for (const import::ReportEntry& entry : result.report.entries)
          opened.warnings.push_back(entry.message);
        return opened;
      };
      unregister.push_back(registry.registerDocumentImporter(std::move(record)));
    }
    // Holding imports here keeps the private registry alive until disposal. The editor's records
    // are removed first, so none can be picked while the plug-in behind them shuts down.
    return DisposeAction([unregister = std::move(unregister), imports, disposeImports] {
      for (const Unregister& remove : unregister)
        remove();
      disposeImports();
    });
  };
  return plugin;
}

// Returns a borrowed pointer into the static registry, or null for an unknown id; the caller must
// not delete it.
const import::DocumentImporter* documentImporterById(std::string_view id) {
  for (const auto& importer : pluginImporters().documentImporters())
    if (importer->id == id) return importer.get();
  return nullptr;
}

std::vector<import::DocumentImporter> workerDocumentImporters() {
  std::vector<import::DocumentImporter> served;
  // Ids without a matching importer are passed over, so the result can be shorter than the id
  // list. The importers are copied out of the registry.
  for (const std::string& id : import::workerImporterIds())
    if (const import::DocumentImporter* importer = documentImporterById(id))
      served.push_back(*importer);
  return served;
}

// Returns true when the importer ran without throwing, even if it gave warnings. A missing
// importer and a failed import each show the user a notice and return false, so callers need not
// report these again.
bool placeFile(Editor& editor, ApplicationState& state, const std::string& name,
               std::span<const std::uint8_t> bytes, std::string_view mimeType,
               std::optional<model::Point> point) {
  const ImporterRecord* importer = editor.extensions().importerFor(name, mimeType);
  if (!importer || !importer->import) {
    state.notify(t("toast.noImporter", {{"name", name}}), NoticeKind::Warning);
    return false;
  }
  // The record may go while it runs (a plug-in unloading itself).
  ImporterRecord running = *importer;
  // A null position tells the importer that no place was chosen; pointOf turns it into an empty
  // optional.
  Value position = point ? Value::object({{"x", point->x}, {"y", point->y}}) : Value();
  try {
    ImportOutcome outcome = running.import(editor, bytes, name, position);
    if (!outcome.warnings.empty())
      state.notify(name + ": " + joinWarnings(outcome.warnings), NoticeKind::Warning);
    return true;
  } catch (const std::exception& error) {
    state.notify(t("toast.importFailed", {{"name", name}, {"error", error.what()}}),
                 NoticeKind::Error);
    return false;
  }
}

Value openFilters(const Editor& editor) {
  const auto& documentImporters = editor.extensions().documentImporters().entries();
  const Value publications =
      filter(std::string(model::CONTAINER_DESCRIPTION), {std::string(model::CONTAINER_EXTENSION)});
  // Without document importers a combined entry would offer the same extension as the publications
  // one, so it is left out.
  if (documentImporters.empty()) return Value::array({publications});
  std::vector<std::string> all = {std::string(model::CONTAINER_EXTENSION)};
  for (const auto& importer : documentImporters)
    addExtensions(all, importer->extensions);
  std::vector<Value> filters = {filter(t("filter.allSupported"), all), publications};
  for (const auto& importer : documentImporters)
    filters.push_back(filter(importer->label, importer->extensions));
  return Value::array(std::move(filters));
}

namespace {

const std::vector<std::string>& pictureExtensions() {
  static const std::vector<std::string> EXTENSIONS = {"png", "jpg", "jpeg", "gif", "webp", "svg"};
  return EXTENSIONS;
}

}  // namespace

Value pictureFilters() {
  return Value::array({filter(t("filter.pictures"), pictureExtensions())});
}

Value placeFilters(const Editor& editor) {
  // A copy, because pictureExtensions hands out one shared list that pictureFilters uses too.
  std::vector<std::string> all = pictureExtensions();
  for (const auto& importer : editor.extensions().importers().entries())
    addExtensions(all, importer->extensions);
  return Value::array({filter(t("filter.allSupported"), all)});
}

}  // namespace brisle::editor
