#pragma once

// Page commands of the editor: inserting, deleting, duplicating and moving
// pages as the user asks for them, masters, master editing, page-number
// settings, page setup and booklets. Each change is one labelled edit
// transaction over the model operations (page_ops.h, master_ops.h,
// page_setup_ops.h, section_ops.h, booklet.h), so undo restores exactly the
// publication before it.
//
// On a facing publication, adding or removing an odd number of pages before
// the end turns every later page to the other side of its spread. The
// operations then ask first: the caller passes a `Confirm` callback that is
// given the question and answers it (no callback means "go ahead"). A user
// interface that cannot answer synchronously calls once with a callback
// that remembers the question and cancels, shows it, and calls again with
// the user's answer.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/model/booklet.h"
#include "brisle/model/master_ops.h"
#include "brisle/model/value.h"

namespace brisle::editor {

class Editor;
using model::Value;

// The user's page settings these commands follow.
struct PageSettings {
  // With saddle binding, insertions and deletions pad the page count to a
  // multiple of 4.
  bool keepMultipleOf4 = true;
};

// 4 with saddle binding when padding to 4, else 2 for facing pages, else 1.
std::size_t pagesPerInsert(const Value& doc, const PageSettings& settings = {});
// After the active spread with facing pages, else after the active page.
std::size_t insertPosition(const Value& doc, std::size_t activeIndex);
// The active page's spread with facing pages, else the active page.
std::vector<std::size_t> pagesToDelete(const Value& doc, std::size_t activeIndex);

// The question asked before pages switch sides.
struct SideFlipQuestion {
  std::string title;
  std::string text;
  std::string detail;
  std::string accept;
  std::optional<std::string> extra;  // a third choice, when there is one
  std::string cancel;
};
enum class ConfirmAnswer : std::uint8_t { Accept, Extra, Cancel };
using Confirm = std::function<ConfirmAnswer(const SideFlipQuestion&)>;

// "accept", "extra" or "cancel"; anything else is "cancel".
ConfirmAnswer confirmAnswerFromName(std::string_view name);

// Each returns whether the publication changed.
bool insertPagesAt(Editor& editor, std::size_t index, std::optional<std::size_t> count = {},
                   const Confirm& confirm = {}, const PageSettings& settings = {});
bool deletePagesAt(Editor& editor, std::span<const std::size_t> indexes,
                   const Confirm& confirm = {}, const PageSettings& settings = {});
bool duplicatePageAt(Editor& editor, std::size_t index, const Confirm& confirm = {},
                     const PageSettings& settings = {});
// The core command: a copy after the active page, without asking or padding.
bool duplicateActivePage(Editor& editor);
// The moved page stays active.
bool movePageTo(Editor& editor, std::size_t from, std::size_t to);
bool applyMasterTo(Editor& editor, std::span<const std::size_t> indexes, const Value& masterId);
bool toggleSuppressFolio(Editor& editor, std::size_t index);

// Masters. A new master is edited at once.
bool newMaster(Editor& editor, std::optional<std::string> name = std::nullopt);
bool deleteMasterById(Editor& editor, std::string_view id);
bool renameMasterById(Editor& editor, std::string_view id, std::string_view name);
bool setMasterLeftMode(Editor& editor, std::string_view id, model::MasterLeftMode mode);
// The canvas shows the master (both sides of a two-page master) instead of
// the pages; false for a master that does not exist.
bool editMaster(Editor& editor, std::string_view masterId);
void leaveMasterEditing(Editor& editor);

// Page setup.
bool setOrientationOf(Editor& editor, std::string_view orientation);
struct PageSetupChoice {
  std::string paperId;  // a catalogue id, or "custom" for the typed size
  std::string orientation = "portrait";
  double width = 0;  // the typed size, for "custom"
  double height = 0;
  Value margins;  // top, bottom, inside, outside; null keeps them
  Value columns;  // count, gutter; null keeps them
  std::optional<double> bleed;
  bool facingPages = false;
  std::string binding = "none";
  std::string edge = "left";
  bool scaleContent = false;
};
bool applyPageSetup(Editor& editor, const PageSetupChoice& choice);
// The notes the Page Setup dialog shows for a binding.
std::vector<std::string> bindingNotes(std::string_view binding);

// Sections: refused (false, with the message) while validation fails.
struct SectionResult {
  bool changed = false;
  std::optional<std::string> message;
};
SectionResult saveSection(Editor& editor, const Value& section);
bool removeSectionById(Editor& editor, std::string_view id);

// Booklets. Converting switches the view to two-page spreads.
long long convertToBookletNow(Editor& editor, const model::BookletConversion& options);
// The sheet the Convert to Booklet dialog starts from.
model::BookletConversion bookletConversionDefaults(const Value& doc);
// What the dialog previews: {width, height} of the new page (pt) and
// `pagesAdded`, the blank pages a saddle-stitched booklet needs.
Value bookletConversionPreview(const Value& doc, const model::BookletConversion& options);

}  // namespace brisle::editor
