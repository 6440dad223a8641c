#pragma once

// The editor's Save and Open flows around the publication container. The
// platform (a browser or the desktop host) chooses locations and moves the
// bytes, asynchronously and outside the core; these functions make every
// decision on either side of that step: what is written, which name is
// suggested and where a plain Save goes (`prepareSave`), what the editor
// remembers after the platform wrote the file (`completeSave`), and how a
// chosen file becomes the current publication (`openFile`).

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/editor/application_state.h"
#include "brisle/editor/editor.h"
#include "brisle/import/document_import.h"
#include "brisle/import/pub/pub_mapping.h"
#include "brisle/model/asset_store.h"
#include "brisle/model/geometry.h"
#include "brisle/model/value.h"

namespace brisle::typeset {
class HbFontRegistry;
struct DocumentLayout;
}  // namespace brisle::typeset

namespace brisle::editor {

inline constexpr const char* FALLBACK_FILE_NAME = "Untitled";
inline constexpr std::size_t MAX_EMBEDDED_FONT_BYTES = 31457280;

// The last path component; paths split at "/" and "\".
std::string baseName(std::string_view path);

// Every run of \ / : * ? " < > | becomes one "_" and white space is trimmed
// at both ends; a name with nothing else in it becomes "Untitled".
std::string sanitizeFileName(std::string_view name);

// The name suggested in the save dialog, without extension: the file last
// opened or saved without ".bdtp", else the name remembered from an import
// without its extension, else the title, else "Untitled publication".
std::string saveFileName(const Editor& editor, const ApplicationState& state);

struct PublicationCopy {
  Value doc;
  model::AssetStore assets;
};

// The publication to write with every system font its runs use embedded as
// a font asset; the arguments themselves when there is nothing to embed.
PublicationCopy embedSystemFonts(const Value& doc, const model::AssetStore& assets,
                                 const typeset::HbFontRegistry* fonts);

enum class SaveKind { Save, SaveAs };

struct SaveRequest {
  model::Bytes bytes;
  std::string suggestedName;  // with the extension
  Value filters;              // [{name, extensions}]
  Value target;               // where Save writes without asking, or null
  std::string mimeType;
};

// Builds what the platform's saveFile needs. Throws what the writer throws.
SaveRequest prepareSave(const Editor& editor, const ApplicationState& state, SaveKind kind,
                        const typeset::HbFontRegistry* fonts, bool embedFonts = true);
// After the platform wrote the file ({name, path, handle?}): history saved,
// new target and file path, import name forgotten, success notice.
void completeSave(Editor& editor, ApplicationState& state, const Value& written);
// A write that failed: the message as an error notice; nothing else changes.
void failSave(ApplicationState& state, std::string_view message);

struct FileToOpen {
  std::string name;
  std::optional<std::string> path;
  std::span<const std::uint8_t> bytes;
  Value handle;  // the platform's token for writing back, or null
};

enum class OpenOutcome { Opened, Refused, Busy, Import };

struct OpenResult {
  OpenOutcome outcome = OpenOutcome::Refused;
  std::string importerId;  // for Import: the document importer that claims the file
  std::vector<std::string> warnings;
};

// The Open flow: refuses while busy, hands claimed foreign files back for
// the import flow, reads the container (a refusal leaves everything as it
// was and shows "Could not open “{name}”: {error}"), registers the font
// assets, replaces the publication, remembers the target and reports the
// repair warnings.
OpenResult openFile(Editor& editor, ApplicationState& state, typeset::HbFontRegistry* fonts,
                    const FileToOpen& file);

// Registers every font asset with bytes as a document font; one that fails
// is logged and skipped.
void registerDocumentFonts(typeset::HbFontRegistry& fonts, const Value& doc,
                           const model::AssetStore& assets);

// ---------------------------------------------------------------------------
// The import plug-in in the editor. Its item importers place files through
// the editor (one transaction each, warnings shown as one notice); its
// document importers are listed for routing, while the import flow below
// runs them itself, because their full result (report, inline objects)
// does not fit the registry's record.

Plugin editorImportPlugin(ApplicationState& state);

// The plug-in's document importer of that id, for running on this thread;
// nullptr when there is none.
const import::DocumentImporter* documentImporterById(std::string_view id);
// The document importers an import worker serves.
std::vector<import::DocumentImporter> workerDocumentImporters();

// Places a file into the current publication through the importer its name
// or media type routes to, at `point` (page coordinates) when given. False
// when nothing was placed; every outcome is shown as a notice.
bool placeFile(Editor& editor, ApplicationState& state, const std::string& name,
               std::span<const std::uint8_t> bytes, std::string_view mimeType = {},
               std::optional<model::Point> point = std::nullopt);

// The open dialog's filters: all supported files, publications, then one
// per document importer ([{name, extensions}]).
Value openFilters(const Editor& editor);
// Import File…: all supported files (pictures and every importer's
// extensions).
Value placeFilters(const Editor& editor);
// Picture from File… and Change Picture…: "Pictures" (png, jpg, jpeg, gif,
// webp, svg).
Value pictureFilters();

// ---------------------------------------------------------------------------
// The font check after a publication was opened or imported: installed
// fonts are loaded on demand in two rounds (the families the publication
// names, then one installed substitute for each family still missing), and
// what is still substituted is reported.

enum class FontCheckRound { Named, Substitutes };

// Every family named by a paragraph style, a character style or the
// resolved properties of a run, in the order first met.
std::vector<std::string> fontFamiliesInUse(const Value& doc);

// The installed font files ([{family, path}]) to load in a round: not
// loaded before (`loaded` paths), of the families the registry lacks.
std::vector<std::string> systemFontsToLoad(const Value& doc, const typeset::HbFontRegistry& fonts,
                                           const Value& installed,
                                           const std::vector<std::string>& loaded,
                                           FontCheckRound round);

// The substitutions that draw characters, as [{requested, family, chars}].
Value drawnFontSubstitutions(const Value& doc, const typeset::HbFontRegistry& fonts);

// Stores the substitutions with the publication's id for the status bar and
// shows "Fonts substituted: A → B, …" for 7 seconds when there are any.
void reportFontSubstitutions(ApplicationState& state, const Value& doc, const Value& substitutions);

// ---------------------------------------------------------------------------
// What the application does with the result of a document import.

// "Importing “{name}”…", then "Laying out “{name}”…".
std::string importingText(std::string_view fileName);
std::string layingOutText(std::string_view fileName);

// The message for a failed document import.
std::string documentImportFailure(const import::DocumentImportError& error,
                                  std::string_view fileName);

// Pictures anchored in text, moved to the lines their anchors were laid out
// on: the publication with them moved, and the page (when known) of each
// one whose text is overset.
struct InlineObjectsPlaced {
  Value doc;
  std::vector<std::optional<std::size_t>> oversetPages;
};
using LayoutFunction = std::function<LayoutResult(const Value& doc)>;
using InlineObjectPlacer = std::function<InlineObjectsPlaced(
    const Value& doc, const std::vector<import::InlineObject>& objects,
    const LayoutFunction& layout)>;

// The placement of the Publisher mapping.
InlineObjectPlacer inlineObjectPlacer();

// The lines of every story's frames, as inline placement reads them.
import::InlineLayout inlineLayoutOf(const typeset::DocumentLayout& layout);

// After the embedded and installed fonts are registered: lays the
// publication out, adds the font and overset entries to the report, places
// the inline objects, and opens it as an unsaved, untitled publication
// named after the file; then the report dialog or the "Imported …" notice.
void completeDocumentImport(Editor& editor, ApplicationState& state,
                            const typeset::HbFontRegistry* fonts,
                            import::DocumentImportResult result, const std::string& fileName,
                            const InlineObjectPlacer& placeInline = inlineObjectPlacer());

// "Imported 1 page from “{name}”." or "Imported {n} pages from “{name}”.".
std::string importSummary(std::size_t pages, std::string_view fileName);

// The import report ({source, entries}) as the text "Copy Report" puts on
// the clipboard: title, summary, then per group a heading with its count
// and one line per entry with the repeat count, the pages (runs of
// consecutive pages as "1–3") or "Whole publication", and the code.
std::string importReportText(const Value& report, std::size_t pages);

// The "text.overflow" entry of a laid-out publication: the pages of the last
// frames of overflowing stories, one count per story; none when all fits.
std::optional<import::ReportEntry> textOverflowEntry(const Value& doc,
                                                     const typeset::DocumentLayout& layout);

}  // namespace brisle::editor
