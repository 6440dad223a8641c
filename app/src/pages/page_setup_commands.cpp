/*
 * Applies page size, orientation, binding and booklet choices to the document, and supplies the
 * notes, defaults and preview figures that go with them. Choices are normalised before the edit,
 * so odd sizes, bindings and edges fall back to usable values. Commands that may turn on facing
 * pages switch the view to two-page spreads after a successful edit.
 */
#include <algorithm>
#include <cmath>

#include "brisle/editor/editor.h"
#include "brisle/editor/pages.h"
#include "brisle/model/page_setup_ops.h"
#include "brisle/model/page_sizes.h"
#include "brisle/model/spreads.h"

namespace brisle::editor {

namespace {

// The page sizes a file may hold; the dialog keeps typed sizes within them.
constexpr double MIN_PAGE_SIDE = 1;
constexpr double MAX_PAGE_SIDE = 14400;

double pageSide(double typed, double current) {
  if (!std::isfinite(typed) || typed <= 0) return current;
  return std::clamp(typed, MIN_PAGE_SIDE, MAX_PAGE_SIDE);
}

// A known paper overrides the typed width and height, and only then does the orientation count.
// Otherwise each typed side falls back to the current one by itself.
model::Size chosenSize(const PageSetupChoice& choice, const Value& setup) {
  if (std::optional<model::PaperSize> paper = model::paperSize(choice.paperId))
    return model::withOrientation({paper->width, paper->height}, choice.orientation);
  return {pageSide(choice.width, setup["width"].asNumber()),
          pageSide(choice.height, setup["height"].asNumber())};
}

// `wasFacing` must be read before the edit. Only the change from single to facing pages switches
// the view, so later edits leave the user's choice alone.
void showSpreadsWhenFacing(Editor& editor, bool wasFacing) {
  if (!wasFacing && model::isFacing(editor.doc()))
    editor.setView(Value::object({{"spread", "two-page"}}));
}

}  // namespace

bool setOrientationOf(Editor& editor, std::string_view orientation) {
  return editor.apply("Orientation",
                      [&](model::Draft& d) { model::setOrientation(d, orientation); });
}

bool applyPageSetup(Editor& editor, const PageSetupChoice& choice) {
  const Value& setup = editor.doc()["setup"];
  bool wasFacing = model::isFacing(editor.doc());
  model::Size size = chosenSize(choice, setup);
  bool known = model::paperSize(choice.paperId).has_value();
  // Any other text counts as "none".
  std::string binding =
      choice.binding == "saddle" || choice.binding == "side" ? choice.binding : "none";
  // Holds only the members to be set. Margins, columns and bleed are left out when the choice has
  // no usable value for them, while a negative bleed is stored as 0.
  model::ObjectBuilder partial;
  partial.set("paperId", known ? choice.paperId : "custom")
      .set("width", size.width)
      .set("height", size.height)
      .set("facingPages", binding != "none" || choice.facingPages);
  if (choice.margins.isObject()) partial.set("margins", choice.margins);
  if (choice.columns.isObject()) partial.set("columns", choice.columns);
  if (choice.bleed && std::isfinite(*choice.bleed))
    partial.set("bleed", std::max(0.0, *choice.bleed));
  Value members = std::move(partial).build();
  bool changed = editor.apply("Page setup", [&](model::Draft& d) {
    model::setPageSetup(
        d, members,
        choice.scaleContent ? model::ContentScaling::Scale : model::ContentScaling::Keep);
    // Size and binding go into one edit, so they are applied under a single "Page setup" label.
    model::setBinding(d, binding, choice.edge == "right" ? "right" : "left");
  });
  if (changed) showSpreadsWhenFacing(editor, wasFacing);
  return changed;
}

// "none" gives no notes, "side" gives one and "saddle" gives both.
std::vector<std::string> bindingNotes(std::string_view binding) {
  std::vector<std::string> notes;
  if (binding == "none") return notes;
  notes.emplace_back("Binding turns on facing pages.");
  if (binding == "saddle")
    notes.emplace_back("Saddle stitch needs a page count that is a multiple of 4.");
  return notes;
}

// Returns -1 for an unknown sheet size, 0 when the edit changed nothing, and otherwise the number
// of pages added, which the lambda writes to `added`.
long long convertToBookletNow(Editor& editor, const model::BookletConversion& options) {
  long long added = -1;
  if (!model::bookletPageSize(options.sheetPaperId)) return -1;
  bool changed = editor.apply(
      "Convert to booklet", [&](model::Draft& d) { added = model::convertToBooklet(d, options); });
  if (changed) editor.setView(Value::object({{"spread", "two-page"}}));
  return changed ? added : 0;
}

model::BookletConversion bookletConversionDefaults(const Value& doc) {
  const Value& setup = doc["setup"];
  model::BookletConversion options;
  std::string_view paperId = setup["paperId"].asStringView();
  // The sheet of an earlier conversion wins. After that, ids containing "letter" or starting with
  // "us-" suggest US Letter, so "us-legal" does too, and the rest get A4.
  if (setup["booklet"].isObject() && setup["booklet"]["sheetPaperId"].isString())
    options.sheetPaperId = setup["booklet"]["sheetPaperId"].asString();
  else if (paperId.find("letter") != std::string_view::npos || paperId.starts_with("us-"))
    options.sheetPaperId = "us-letter";
  else
    options.sheetPaperId = "iso-a4";
  options.binding = setup["binding"].asStringView() == "side" ? "side" : "saddle";
  options.edge = setup["bindingEdge"].asStringView() == "right" ? "right" : "left";
  options.scaleItems = true;
  return options;
}

// Reads the document without editing it, and returns null for an unknown sheet size.
Value bookletConversionPreview(const Value& doc, const model::BookletConversion& options) {
  std::optional<model::BookletSize> size = model::bookletPageSize(options.sheetPaperId);
  if (!size) return Value();
  std::string binding = options.binding == "side" ? "side" : "saddle";
  return Value::object({{"width", size->page.width},
                        {"height", size->page.height},
                        {"pagesAdded", model::bookletPagesToAdd(doc["pages"].size(), binding)}});
}

}  // namespace brisle::editor
