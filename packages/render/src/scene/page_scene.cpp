// Assembling a page scene: master layer, the facing page's items that hang
// across the spine, and the page's own items, in painting order.

#include "brisle/render/page_scene.h"

#include <algorithm>
#include <string>

#include "brisle/model/spreads.h"
#include "scene/scene_building.h"

namespace brisle::render {

namespace {

// Partner items are taken when their bounds, grown by this much plus three
// times their widest stroke, reach into the page: enough for mitres and
// arrowheads that stick out of an item's box.
constexpr double PARTNER_MARGIN = 4;
constexpr double PARTNER_STROKE_FACTOR = 3;

// With the default binding the first page, index 0, is a right-hand page and odd indexes are
// left-hand ones. Binding on the right edge swaps the two.
bool leftHandPage(const model::Value& doc, std::size_t pageIndex) {
  bool odd = pageIndex % 2 == 1;
  return doc["setup"]["bindingEdge"].asStringView() == "right" ? !odd : odd;
}

std::optional<SpineSide> spineInSpreads(const model::Value& doc, std::size_t pageIndex,
                                        bool spreads) {
  if (!spreads) return std::nullopt;
  // The spine lies on the inner edge, so a left-hand page has it on its right.
  return leftHandPage(doc, pageIndex) ? SpineSide::Right : SpineSide::Left;
}

// A group has no stroke of its own here; it counts as wide as the widest stroke among its
// children, at any depth. Negative widths count as zero.
double widestStroke(const model::Value& item) {
  if (item["type"].asStringView() == "group") {
    double widest = 0;
    for (const model::Value& child : item["children"].elements())
      widest = std::max(widest, widestStroke(child));
    return widest;
  }
  return std::max(0.0, item["stroke"]["width"].asNumber(0));
}

// Tests the item in this page's coordinates. With a stroke of 2 the box grows by 4 + 3 * 2 = 10 on
// each side. For a partner at -600, an item at x 590 and 30 wide spans -20 to 30 and reaches a
// page starting at 0; one at x 560 and 20 wide ends at -10 and is left out.
bool reachesPage(const model::Value& item, double partnerOffset, const model::Rect& clip) {
  model::Rect bounds = model::itemBounds(item);
  double grow = PARTNER_MARGIN + PARTNER_STROKE_FACTOR * widestStroke(item);
  model::Rect grown{bounds.x - grow + partnerOffset, bounds.y - grow, bounds.width + 2 * grow,
                    bounds.height + 2 * grow};
  return model::rectsIntersect(grown, clip);
}

void markFromPartner(SceneNodes& nodes) {
  for (SceneNode& node : nodes) {
    if (auto* group = std::get_if<GroupNode>(&node.value)) {
      // Groups without an item id are only placement helpers, such as the translated groups of
      // table cells. They stay unmarked, but the walk goes on through them to the groups inside.
      if (!group->itemId.empty()) group->fromPartner = true;
      markFromPartner(group->children);
    }
  }
}

}  // namespace

std::optional<SpineSide> spineSide(const model::Value& doc, std::size_t pageIndex) {
  return spineInSpreads(doc, pageIndex, model::isFacing(doc));
}

model::Rect pageClipRect(const model::Value& doc, std::size_t pageIndex,
                         std::optional<double> bleed, std::optional<bool> spreads) {
  const model::Value& setup = doc["setup"];
  double width = setup["width"].asNumber(0);
  double height = setup["height"].asNumber(0);
  // A bleed passed by the caller is used as given; the document's own value is kept from going
  // below zero.
  double b = bleed.value_or(std::max(0.0, setup["bleed"].asNumber(0)));
  model::Rect clip{-b, -b, width + 2 * b, height + 2 * b};
  std::optional<SpineSide> spine =
      spineInSpreads(doc, pageIndex, spreads.value_or(model::isFacing(doc)));
  // There is no bleed at the spine, where the facing page begins. For a width of 600 and a bleed
  // of 9, the clip runs from -9 to 609 without a spine, from 0 to 609 with it on the left, and
  // from -9 to 600 with it on the right.
  if (spine == SpineSide::Left) {
    clip.x = 0;
    clip.width = width + b;
  } else if (spine == SpineSide::Right) {
    clip.width = width + b;
  }
  return clip;
}

PageScene buildPageScene(const model::Value& doc, const typeset::DocumentLayout* layout,
                         std::size_t pageIndex, const PageSceneOptions& options) {
  const model::Value& pages = doc["pages"];
  // An index past the end throws, so callers that want a quiet answer must check first, as
  // SceneCache::page does.
  if (pageIndex >= pages.size()) throw SceneError("No page at index " + std::to_string(pageIndex));
  const model::Value& page = pages[pageIndex];
  const model::Value& setup = doc["setup"];
  // An explicit option overrides the document, and the clip, the spine and the partner layer all
  // follow this one value.
  bool spreads = options.spreads.value_or(model::isFacing(doc));

  PageScene scene;
  scene.pageIndex = pageIndex;
  scene.pageId = page["id"].asString();
  scene.width = setup["width"].asNumber(0);
  scene.height = setup["height"].asNumber(0);
  scene.bleed = setup["bleed"].asNumber(0);
  scene.clip = pageClipRect(doc, pageIndex, std::nullopt, spreads);
  scene.spine = spineInSpreads(doc, pageIndex, spreads);

  // Master items go in first and so lie beneath everything else. They are looked up under this
  // page's id, with fromMaster set.
  if (options.includeMaster)
    if (std::optional<model::MasterContent> master = model::masterItemsFor(doc, pageIndex))
      for (const model::Value& item : master->items.elements())
        itemNodes(doc, layout, scene.pageId, item, true, options, scene.nodes);

  std::optional<SceneNode> partnerGroup;
  if (spreads) {
    if (std::optional<model::SpreadPartner> partner = model::spreadPartner(doc, pageIndex)) {
      scene.partnerIndex = static_cast<std::ptrdiff_t>(partner->partnerIndex);
      scene.partnerOffset = partner->dx;
      const model::Value& partnerPage = pages[partner->partnerIndex];
      GroupNode group;
      group.transform = model::translation(partner->dx, 0);
      // Set by hand because markFromPartner starts at the children and skips groups without an
      // item id.
      group.fromPartner = true;
      for (const model::Value& item : partnerPage["items"].elements()) {
        if (item["hidden"].isTrue()) continue;
        if (!options.allPartnerItems && !reachesPage(item, partner->dx, scene.clip)) continue;
        // The partner's own page id is passed, so its text frames are looked up under the page
        // they belong to. Its master items aren't drawn here.
        itemNodes(doc, layout, partnerPage["id"].asStringView(), item, false, options,
                  group.children);
      }
      markFromPartner(group.children);
      if (!group.children.empty()) partnerGroup = SceneNode{std::move(group)};
    }
  }

  // A partner on the left goes under this page's items and one on the right goes over them. Both
  // views of a spread thus agree: the right-hand page's items lie above the left-hand page's.
  if (partnerGroup && scene.partnerOffset < 0) scene.nodes.push_back(std::move(*partnerGroup));
  for (const model::Value& item : page["items"].elements())
    itemNodes(doc, layout, scene.pageId, item, false, options, scene.nodes);
  if (partnerGroup && scene.partnerOffset > 0) scene.nodes.push_back(std::move(*partnerGroup));
  return scene;
}

}  // namespace brisle::render
