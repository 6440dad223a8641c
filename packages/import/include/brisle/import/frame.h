#pragma once

// The import frame: the records by which importers are registered, the
// routing of a file to an importer, and the small part of the editor that an
// item importer reaches. Importers live below the editor (they depend on the
// model only), so the editor is seen through the ImportEditor interface; the
// editor implements it, and so does SessionEditor for batch conversion.
//
// Two kinds of importer exist. Item importers insert content into the open
// publication in one edit transaction. Document importers turn a file into a
// new publication; they share nothing with the editor and return plain data,
// so the same code can run in a separate worker instance.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/import/report.h"
#include "brisle/model/asset_store.h"
#include "brisle/model/geometry.h"
#include "brisle/model/transaction.h"
#include "brisle/model/value.h"

namespace brisle::import {

using ByteView = std::span<const std::uint8_t>;

// What an item importer needs of the editor.
class ImportEditor {
 public:
  virtual ~ImportEditor() = default;

  virtual const model::Value& doc() const = 0;
  virtual model::AssetStore& assets() = 0;
  // The master being edited, else the active page.
  virtual std::string activeContainerId() const = 0;
  // The active page's margin box.
  virtual model::Rect activeMarginBox() const = 0;
  // The frame whose text is being edited, if any.
  virtual std::optional<std::string> editedTextFrameId() const = 0;
  // Pastes a clipboard payload at the text caret (only while text is edited).
  virtual void pasteClipboard(const model::Value& payload) = 0;
  // One labelled edit transaction; the selection afterwards is `selection`
  // ({itemIds, text}).
  virtual void applyEdit(const std::string& label, const model::ChangeProcedure& procedure,
                         const model::Value& selection) = 0;
};

// What a format function of an item importer returns.
struct ItemImportResult {
  std::optional<std::string> itemId;  // the first inserted item; nothing when none was
  std::vector<std::string> warnings;
};

// Inserts the file's content; returns the id of the first inserted item, or
// throws ImportError with the message the user sees. `point` is the drop
// point on the page, in points.
using ItemImportFunction =
    std::function<std::string(ImportEditor& editor, ByteView bytes, const std::string& fileName,
                              std::optional<model::Point> point)>;

struct ItemImporter {
  std::string id;
  std::string label;
  std::vector<std::string> extensions;  // lower case, without the dot
  std::vector<std::string> mimeTypes;
  ItemImportFunction import;
};

// Pictures anchored in text, placed after the first layout. Opaque here.
using InlineObject = model::Value;

struct DocumentImportResult {
  model::Value doc;
  model::AssetStore assets;  // the bytes of every asset record of `doc`
  ImportReport report;
  std::vector<InlineObject> inlineObjects;
};

// Opens a file as a new publication, or throws DocumentImportError.
using DocumentOpenFunction =
    std::function<DocumentImportResult(ByteView bytes, const std::string& fileName)>;

struct DocumentImporter {
  std::string id;
  std::string label;
  std::vector<std::string> extensions;
  std::vector<std::string> mimeTypes;
  DocumentOpenFunction open;
};

// The extension of a file name as routing sees it: the text after the last
// ".", lower-cased (ASCII); the whole name when there is no ".".
std::string routingExtension(std::string_view fileName);

// Routing: the first importer in registration order whose extensions hold
// the file's extension, or whose MIME types hold the given one. Nothing
// sniffs content at this level.
class ImporterRegistry {
 public:
  using Disposer = std::function<void()>;

  // Each returns a disposer that unregisters exactly that record.
  Disposer registerImporter(ItemImporter importer);
  Disposer registerDocumentImporter(DocumentImporter importer);

  std::shared_ptr<const ItemImporter> importerFor(std::string_view fileName,
                                                  std::string_view mimeType = {}) const;
  std::shared_ptr<const DocumentImporter> documentImporterFor(std::string_view fileName,
                                                              std::string_view mimeType = {}) const;

  std::vector<std::shared_ptr<const ItemImporter>> importers() const;
  std::vector<std::shared_ptr<const DocumentImporter>> documentImporters() const;

  // The records; opaque outside the implementation. Disposers hold it weakly,
  // so one that outlives the registry does nothing.
  struct State;

 private:
  std::shared_ptr<State> state_ = makeState();
  static std::shared_ptr<State> makeState();
};

inline constexpr std::string_view IMPORT_PLUGIN_ID = "brisle.import";
inline constexpr std::string_view IMPORT_PLUGIN_NAME =
    "Import (pictures, SVG, text, Word, Publisher)";

// Extensions and media types shared with the file dialogs.
const std::vector<std::string>& IMAGE_EXTENSIONS();
const std::vector<std::string>& TEXT_EXTENSIONS();
const std::vector<std::string>& PUB_EXTENSIONS();
const std::vector<std::string>& PUB_MIME_TYPES();

// Receives the warnings of an item import that succeeded or failed.
using WarningsHandler = std::function<void(const std::vector<std::string>& warnings,
                                           const std::string& fileName, ImportEditor& editor)>;

struct ImportPluginOptions {
  // Without it the warnings are logged.
  WarningsHandler onWarnings;
};

struct ImportPlugin {
  std::string id;
  std::string name;
  // Registers the eight importers in routing order; the disposer removes
  // them all.
  std::function<ImporterRegistry::Disposer(ImporterRegistry& registry)> activate;
};

ImportPlugin createImportPlugin(ImportPluginOptions options = {});
// The plug-in built with no options.
const ImportPlugin& importPlugin();

// The wrapper every item importer runs its format function in: hands the
// warnings on, and turns "nothing inserted" into ImportError with the first
// warning (or "Could not import " and the file name).
std::string runItemImport(const ItemImportResult& result, const std::string& fileName,
                          ImportEditor& editor, const WarningsHandler& onWarnings);

}  // namespace brisle::import
