// Placing an SVG file: convert, centre, insert in one transaction.

#include <vector>

#include "brisle/import/errors.h"
#include "brisle/import/svg/svg_import.h"
#include "brisle/import/text_import.h"
#include "brisle/model/draft.h"
#include "brisle/model/item_ops.h"
#include "brisle/model/picture_ops.h"
#include "svg/svg_text_utils.h"

namespace brisle::import {
namespace {

// Cuts after whichever separator comes last, "/" or "\", so both path styles work on any platform:
// "art\icons/Logo.svg" gives "Logo.svg". A name that ends in a separator gives an empty string.
std::string lastPathComponent(const std::string& fileName) {
  const std::size_t slash = fileName.find_last_of("/\\");
  return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

// The base name without a final ".svg" or ".svgz", in any case.
std::string drawingName(const std::string& baseName) {
  // The lower-case copy serves the comparison alone. The result is cut from baseName, so
  // "Logo.SVG" becomes "Logo" with its capital kept.
  const std::string lower = svg::asciiLower(baseName);
  // One extension is cut at most, so "a.svg.svg" becomes "a.svg". A file called just ".svg" yields
  // an empty name, which buildItems reads as no name given.
  for (std::string_view extension : {".svgz", ".svg"})
    if (lower.ends_with(extension)) return baseName.substr(0, baseName.size() - extension.size());
  return baseName;
}

// The drawing's stories join the publication's in one step: setting them
// one by one makes the draft search its growing list of stories for every
// new one, which a metafile with thousands of text records turns into
// minutes.
void addStories(model::Draft& draft, const std::vector<model::Value>& stories) {
  if (stories.empty()) return;
  const model::Path path{std::string("stories")};
  const model::Value existing = draft.get(path);
  // The set below replaces the whole "stories" object, so the members already there must be copied
  // in first or they would be lost.
  std::vector<model::Member> members(existing.members().begin(), existing.members().end());
  members.reserve(members.size() + stories.size());
  for (const model::Value& story : stories)
    members.push_back({story["id"].asString(), story});
  draft.set(path, model::Value::object(std::move(members)));
}

}  // namespace

// Items are immutable values, so a moved copy is returned. Children of a group hold coordinates in
// the same space as the group itself, not relative to it, so they have to move by the same amount,
// at every nesting level.
model::Value offsetItem(const model::Value& item, double dx, double dy) {
  model::Value moved =
      item.with("x", item["x"].asNumber() + dx).with("y", item["y"].asNumber() + dy);
  if (item["type"].asStringView() != "group") return moved;
  std::vector<model::Value> children;
  children.reserve(item["children"].size());
  for (const model::Value& child : item["children"].elements())
    children.push_back(offsetItem(child, dx, dy));
  return moved.with("children", model::Value::array(std::move(children)));
}

ItemImportResult placeSvg(ImportEditor& editor, ByteView bytes, const std::string& fileName,
                          std::optional<model::Point> point) {
  const std::string baseName = lastPathComponent(fileName);
  const model::Rect margins = editor.activeMarginBox();
  SvgImportOptions options;
  // The margin box is the size limit for the conversion: a drawing larger than it is scaled down
  // to fit.
  options.maxWidth = margins.width;
  options.maxHeight = margins.height;
  options.name = drawingName(baseName);
  SvgConversion conversion = importSvg(decodeText(bytes), options);

  std::vector<std::string> warnings;
  warnings.reserve(conversion.warnings.size());
  for (const std::string& warning : conversion.warnings)
    warnings.push_back(baseName + ": " + warning);
  // Returning here, before assets or edits, leaves the document untouched when nothing could be
  // drawn; the caller still gets the warnings.
  if (conversion.items.empty()) return {std::nullopt, std::move(warnings)};

  // The first item's box covers the whole drawing, because buildItems delivers either a lone item
  // or one group around all of them.
  const model::Rect drawn = model::itemBox(conversion.items.front());
  const model::Value& setup = editor.doc()["setup"];
  const model::Point centre =
      point.value_or(model::Point{setup["width"].asNumber() / 2, setup["height"].asNumber() / 2});
  // Shift from the drawing's centre to the target. With the target at 300 and a box from 10 that
  // is 100 wide, the centre is 60 and dx is 240.
  const double dx = centre.x - (drawn.x + drawn.width / 2);
  const double dy = centre.y - (drawn.y + drawn.height / 2);
  std::vector<model::Value> items;
  for (const model::Value& item : conversion.items)
    items.push_back(offsetItem(item, dx, dy));

  for (const SvgAsset& asset : conversion.assets)
    editor.assets().set(asset.meta["id"].asString(), asset.bytes);
  const std::string firstId = items.front()["id"].asString();
  const std::string containerId = editor.activeContainerId();
  try {
    editor.applyEdit(
        "Insert SVG",
        [&](model::Draft& draft) {
          // Assets and stories enter the draft before the items that refer to them by id.
          for (const SvgAsset& asset : conversion.assets)
            model::addAsset(draft, asset.meta);
          addStories(draft, conversion.stories);
          for (const model::Value& item : items)
            model::addItem(draft, containerId, item);
        },
        model::Value::object(
            {{"itemIds", model::Value::array({model::Value(firstId)})}, {"text", nullptr}}));
  } catch (const model::OperationError& error) {
    // Callers of the import see one error type, with the message of the failed edit kept.
    throw ImportError(error.what());
  }
  return {firstId, std::move(warnings)};
}

}  // namespace brisle::import
