#pragma once

// The clipboard: what a copy carries, how it is written for this program
// and for others, and the rules by which pasted data lands in the
// publication.
//
// Inside the application a copy carries a rich payload: the selected
// paragraphs with their formatting, or the selected items with the stories
// they show and the bytes of their pictures. It travels two ways. The
// private clipboard format (JSON, byte arrays as {"__u8": Base64}) crosses
// between windows and processes where the platform carries custom types;
// the last payload is also remembered in memory, and is used whenever the
// system clipboard's plain text still equals its plain text, so formatting
// survives where the private type was dropped. Other programs get plain
// text and HTML, and give plain text, HTML (turned into paragraphs by the
// HTML importer) and files (placed through the importers).
//
// A payload read from the clipboard is untrusted: any page or program can
// put the private type there. Reading is bounded (MAX_CLIPBOARD_JSON bytes,
// the JSON reader's depth limit) and the items, stories and paragraphs go
// through the publication's validation and repair, in a scratch
// publication, before they are pasted.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/model/asset_store.h"
#include "brisle/model/geometry.h"
#include "brisle/model/value.h"

namespace brisle::editor {

class Editor;
class ApplicationState;
using model::Value;

inline constexpr const char* CLIPBOARD_MIME = "application/x-brisle-dtp+json";
inline constexpr const char* CLIPBOARD_KIND = "brisle-clipboard";
inline constexpr std::size_t MAX_CLIPBOARD_JSON = 64u << 20;
inline constexpr double PASTE_OFFSET = 12;

struct ClipboardPayload {
  // Text content: `paragraphs` is an array of Paragraph records.
  Value paragraphs;
  // Item content: the items (groups with their children), story id → story,
  // asset id → Asset record, and the bytes of those assets.
  Value items;
  Value stories;
  Value assets;
  std::map<std::string, model::Bytes, std::less<>> assetData;
  std::string plainText;

  bool hasParagraphs() const { return paragraphs.isArray() && !paragraphs.empty(); }
  bool hasItems() const { return items.isArray() && !items.empty(); }
};

// The payload of the current selection: the text range while text is
// selected (nothing when it is collapsed), else the selected items
// (nothing without items).
std::optional<ClipboardPayload> copySelection(const Editor& editor);
// copySelection, then the selection is deleted when there was something.
std::optional<ClipboardPayload> cutSelection(Editor& editor);
// Deletes what a cut takes: the selected text range, or the selected
// unlocked items ("Delete", nothing selected afterwards).
bool deleteSelectedContent(Editor& editor);
// Pastes a payload: text into the text being edited, items onto the active
// container `offset` points right and down from where they were copied.
// False when the payload does not fit the selection.
bool pastePayload(Editor& editor, const ClipboardPayload& payload, double offset = PASTE_OFFSET);
// A plain string replaces the selected text while text is edited.
bool pastePlainString(Editor& editor, std::string_view text);

// The private format: the payload as JSON with byte arrays as {"__u8"}.
std::string writeClipboardJson(const ClipboardPayload& payload);
// Nothing for anything but a valid payload of kind "brisle-clipboard".
std::optional<ClipboardPayload> readClipboardJson(std::string_view json);
// The HTML other programs get: one <p> per paragraph with bold, italic,
// underline and strikethrough runs; for items, their plain text.
std::string clipboardHtml(const ClipboardPayload& payload);

// What a paste offers, as the clipboard event carries it.
struct ClipboardOffer {
  std::optional<std::string> privateJson;
  std::optional<std::string> plainText;
  std::optional<std::string> html;
  // The middle of the visible canvas (page points) when the canvas has the
  // focus: plain text pasted there without text editing becomes a
  // CANVAS_PASTE_WIDTH × CANVAS_PASTE_HEIGHT frame around it.
  std::optional<model::Point> canvasCentre;
};

inline constexpr double CANVAS_PASTE_WIDTH = 240;
inline constexpr double CANVAS_PASTE_HEIGHT = 100;

// The editor's side of the clipboard: the remembered payload and the
// rules that choose what a copy writes and what a paste does.
class ClipboardSession {
 public:
  // copySelection or cutSelection, remembered.
  std::optional<ClipboardPayload> copyOrCut(Editor& editor, bool cut);
  // The plain-text rule: the remembered payload when its plain text is the
  // text; the text while editing; else a new text frame holding it.
  bool pasteText(Editor& editor, std::string_view text,
                 std::optional<model::Point> canvasCentre = std::nullopt);
  // A clipboard event's data: the private payload first, then HTML while
  // editing (unless the plain text is the remembered payload's), then the
  // plain-text rule.
  bool pasteOffer(Editor& editor, const ClipboardOffer& offer);
  // The Paste command without clipboard data: the remembered payload.
  bool pasteRemembered(Editor& editor);

  const std::optional<ClipboardPayload>& remembered() const noexcept { return remembered_; }

 private:
  std::optional<ClipboardPayload> remembered_;
};

}  // namespace brisle::editor
