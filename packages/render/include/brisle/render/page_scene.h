#pragma once

// Building the scene of one page: its master layer, its own items and, on
// facing pages, whatever of the facing page's items hangs across the spine.
//
// The builder reads the publication and a layout result and nothing else;
// it never looks at a device. The layout may be absent or incomplete: a
// frame without a layout shows no text, and a table without one falls back
// to its stored row heights and column widths.

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/model/asset_store.h"
#include "brisle/model/geometry.h"
#include "brisle/model/value.h"
#include "brisle/render/scene_nodes.h"
#include "brisle/typeset/layout/document_layout.h"
#include "brisle/typeset/lines/line_layout.h"

namespace brisle::render {

enum class SpineSide : unsigned char { Left, Right };

struct PageSceneOptions {
  // Assets whose bytes can be drawn; null means every asset is available.
  const model::AssetStore* availableAssets = nullptr;
  // Absent: whether the publication uses spreads.
  std::optional<bool> spreads;
  bool includeMaster = true;
  // Take every item of the facing page, not only those near the spine.
  bool allPartnerItems = false;
};

struct PageScene {
  std::size_t pageIndex = 0;
  std::string pageId;
  double width = 0;
  double height = 0;
  double bleed = 0;  // as stored in the setup
  model::Rect clip;
  std::optional<SpineSide> spine;  // absent when not in spread mode
  std::ptrdiff_t partnerIndex = -1;
  double partnerOffset = 0;  // +width: the partner lies to the right
  SceneNodes nodes;
};

// Thrown for a page index that the publication does not have.
class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws SceneError "No page at index N".
PageScene buildPageScene(const model::Value& doc, const typeset::DocumentLayout* layout,
                         std::size_t pageIndex, const PageSceneOptions& options = {});

// The spine lies right of a left-hand page and left of a right-hand page;
// nothing when the publication does not use spreads.
std::optional<SpineSide> spineSide(const model::Value& doc, std::size_t pageIndex);

// The area a page shows: the page grown by the bleed, except on the spine
// side in spread mode. `bleed` defaults to max(0, setup.bleed), `spreads` to
// whether the publication uses spreads.
model::Rect pageClipRect(const model::Value& doc, std::size_t pageIndex,
                         std::optional<double> bleed = std::nullopt,
                         std::optional<bool> spreads = std::nullopt);

// The frame layout of a text frame: for a master item the layout made for
// this page ("<pageId>/<itemId>") first, then the plain item id.
const typeset::FrameLayout* frameLayoutFor(const typeset::DocumentLayout* layout,
                                           std::string_view pageId, std::string_view itemId,
                                           bool fromMaster);

// Highlights, glyph runs, underlines and strikethroughs, and link areas of
// each line, appended to `out`. Colours resolve against `swatchesOrDoc`.
void frameTextNodes(const model::Value& swatchesOrDoc,
                    const std::vector<typeset::LineLayout>& lines, SceneNodes& out);

// The nodes of one item in page space (nothing for a hidden item), as the
// scene shows it; `pageId` selects master frame layouts.
void itemNodes(const model::Value& doc, const typeset::DocumentLayout* layout,
               std::string_view pageId, const model::Value& item, bool fromMaster,
               const PageSceneOptions& options, SceneNodes& out);

}  // namespace brisle::render
