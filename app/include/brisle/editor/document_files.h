#pragma once

// The editor's Save and Open flows around the publication container. The
// platform (a browser or the desktop host) chooses locations and moves the
// bytes, asynchronously and outside the core; these functions make every
// decision on either side of that step: what is written, which name is
// suggested and where a plain Save goes (`prepareSave`), what the editor
// remembers after the platform wrote the file (`completeSave`), and how a
// chosen file becomes the current publication (`openFile`).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/editor/application_state.h"
#include "brisle/editor/editor.h"
#include "brisle/model/asset_store.h"
#include "brisle/model/value.h"

namespace brisle::typeset {
class HbFontRegistry;
}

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

}  // namespace brisle::editor
