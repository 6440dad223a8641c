// The nodes of one item. Every item but a group draws in its own space
// (origin at the unrotated top-left corner) inside a group node that carries
// the item transform and opacity; a group item's children carry page-space
// positions of their own, so its node has no transform.

#include <string>

#include "brisle/render/item_kinds.h"
#include "brisle/render/page_scene.h"
#include "brisle/render/scene_paint.h"
#include "brisle/render/vector_pictures.h"
#include "scene/scene_building.h"

namespace brisle::render {

namespace {

// Borrowed arguments of one itemNodes call, handed down through the recursion. Nothing here is
// owned, so a context must not outlive the values it was built from.
struct ItemContext {
  const model::Value& doc;
  const typeset::DocumentLayout* layout;
  std::string_view pageId;
  const PageSceneOptions& options;
};

// The outline of a shape geometry or picture clip with its fill rule: only
// free paths carry a rule of their own.
struct Outline {
  model::PathCommands path;
  FillRule rule = FillRule::NonZero;
};

Outline outlineOf(const model::Value& geometry, double width, double height) {
  Outline outline;
  outline.path = model::shapeOutline(geometry, width, height);
  if (geometry["kind"].asStringView() == "path") outline.rule = parseFillRule(geometry["fillRule"]);
  return outline;
}

// The outline comes first and the arrowheads after it, so the heads paint over the ends of the
// line.
void shapeNodes(const ItemContext& context, const model::Value& item, double width, double height,
                SceneNodes& out) {
  const model::Value& geometry = item["geometry"];
  Outline outline = outlineOf(geometry, width, height);
  bool isLine = geometry["kind"].asStringView() == "line";
  // A line encloses no area, so its fill is replaced by a null value and only the stroke can make
  // a node.
  emitPathNode(out, outline.path, outline.rule, isLine ? model::Value() : item["fill"],
               item["stroke"], width, height, context.doc);
  if (!isLine) return;
  std::optional<StrokeStyle> style = strokeToStyle(item["stroke"], context.doc);
  // Arrowheads take their colour and size from the stroke, so a line without a visible stroke gets
  // none.
  if (!style) return;
  // The tip is the second point given to arrowHead. The start head therefore runs from (width,
  // height) to (0, 0), and the end head the other way round, so both point outwards.
  std::string_view start = item["arrowStart"].asStringView();
  std::string_view end = item["arrowEnd"].asStringView();
  if (!start.empty() && start != "none")
    if (auto head = arrowHead(start, width, height, 0, 0, *style))
      out.push_back(SceneNode{std::move(*head)});
  if (!end.empty() && end != "none")
    if (auto head = arrowHead(end, 0, 0, width, height, *style))
      out.push_back(SceneNode{std::move(*head)});
}

void textFrameNodes(const ItemContext& context, const model::Value& item, bool fromMaster,
                    double width, double height, SceneNodes& out) {
  model::PathCommands box = rectanglePath(0, 0, width, height);
  // Fill and stroke go out as two nodes over the same box, both before the text, so the text is
  // painted on top of them.
  emitPathNode(out, box, FillRule::NonZero, item["fill"], model::Value(), width, height,
               context.doc);
  emitPathNode(out, box, FillRule::NonZero, model::Value(), item["stroke"], width, height,
               context.doc);
  // Without a laid-out frame for this page and item the box is still drawn, just with no text.
  if (const typeset::FrameLayout* frame =
          frameLayoutFor(context.layout, context.pageId, item["id"].asStringView(), fromMaster))
    frameTextNodes(context.doc, frame->lines, out);
}

// Tells why a picture can't be drawn as a plain image, or returns nothing when it can. The order
// matters: a missing asset is reported before its type is looked at. Svg is a provisional answer,
// which pictureFrameNodes withdraws if the drawing can be expanded to vectors.
std::optional<PlaceholderReason> pictureProblem(const ItemContext& context,
                                                const model::Value& item) {
  std::string_view assetId = item["assetId"].asStringView();
  if (assetId.empty()) return PlaceholderReason::Empty;
  const model::Value* asset = context.doc["assets"].find(assetId);
  // Without an asset store the presence of the bytes isn't checked, and the document's record
  // alone decides.
  if (!asset || (*asset)["kind"].asStringView() != "image" ||
      (context.options.availableAssets && !context.options.availableAssets->has(assetId)))
    return PlaceholderReason::Missing;
  std::string_view mime = (*asset)["mime"].asStringView();
  if (mime == "image/svg+xml") return PlaceholderReason::Svg;
  if (mime != "image/png" && mime != "image/jpeg") return PlaceholderReason::Unsupported;
  return std::nullopt;
}

// An SVG picture as vectors, when an expander is registered and the bytes
// are at hand: the drawing's own space mapped onto the content rectangle.
std::optional<SceneNode> vectorPictureNode(const ItemContext& context, const model::Value& item,
                                           const model::Rect& content) {
  if (!context.options.availableAssets) return std::nullopt;
  std::string_view assetId = item["assetId"].asStringView();
  std::shared_ptr<const VectorPicture> picture =
      vectorPicture(assetId, context.options.availableAssets->get(assetId));
  if (!picture) return std::nullopt;
  GroupNode placed;
  // The drawing is scaled from its own origin and then moved into place. Each axis has its own
  // factor: a 400 by 400 drawing in a 200 by 100 content rectangle is scaled by 0.5 and 0.25, so
  // the proportions follow the rectangle.
  placed.transform = model::multiply(
      model::translation(content.x, content.y),
      model::scaling(content.width / picture->width, content.height / picture->height));
  // The picture is shared and const, so its nodes are copied into this scene, where flags such as
  // fromPartner may later be set on them.
  placed.children = picture->nodes;
  return SceneNode{std::move(placed)};
}

// Paints from back to front: the fill of the clip outline, the picture or its placeholder, then
// the stroke. The stroke comes last and outside the clipped group, so the picture can't cover it
// and the clip can't cut off its outer half.
void pictureFrameNodes(const ItemContext& context, const model::Value& item, double width,
                       double height, SceneNodes& out) {
  Outline clip = outlineOf(item["clip"], width, height);
  emitPathNode(out, clip.path, clip.rule, item["fill"], model::Value(), width, height, context.doc);
  const model::Value& content = item["content"];
  // The content rectangle is in item space and may be larger than the frame or offset from it.
  // Values that aren't numbers fall back to the frame itself, so a picture without a content
  // record fills the frame exactly.
  const model::Rect box{content["x"].asNumber(0), content["y"].asNumber(0),
                        content["width"].asNumber(width), content["height"].asNumber(height)};
  std::optional<PlaceholderReason> problem = pictureProblem(context, item);
  std::optional<SceneNode> picture;
  if (!problem) {
    std::string assetId = item["assetId"].asString();
    picture = SceneNode{ImageNode{assetId, context.doc["assets"][assetId]["mime"].asString(), box.x,
                                  box.y, box.width, box.height}};
  } else if (*problem == PlaceholderReason::Svg) {
    picture = vectorPictureNode(context, item, box);
    // From here on, no problem means that picture holds a node; the dereference below relies on
    // that.
    if (picture) problem.reset();
  }
  if (problem) {
    // The placeholder covers the frame, not the content rectangle, so it shows the whole frame
    // wherever the content was placed.
    out.push_back(SceneNode{PlaceholderNode{*problem, width, height}});
  } else {
    GroupNode clipped;
    clipped.clip = SceneClip{clip.path, clip.rule};
    clipped.children.push_back(std::move(*picture));
    out.push_back(SceneNode{std::move(clipped)});
  }
  emitPathNode(out, clip.path, clip.rule, model::Value(), item["stroke"], width, height,
               context.doc);
}

void customNodes(const ItemContext& context, const model::Value& item, double width, double height,
                 SceneNodes& out) {
  const ItemKindProvider* provider = findItemKind(item["kind"].asStringView());
  // A kind with no provider, or one whose provider can't draw, still shows as a box with the
  // item's own fill and stroke.
  if (!provider || !provider->toDrawables) {
    emitPathNode(out, rectanglePath(0, 0, width, height), FillRule::NonZero, item["fill"],
                 item["stroke"], width, height, context.doc);
    return;
  }
  // Each drawable brings its own paints, but gradients are laid over the whole item box, not over
  // the drawable's path.
  for (const Drawable& drawable : provider->toDrawables(item))
    emitPathNode(out, drawable.path, drawable.fillRule.value_or(FillRule::NonZero), drawable.fill,
                 drawable.stroke, width, height, context.doc);
}

// Wraps the item's nodes in one group that carries its id, opacity and origin. Group items recurse
// and pass fromMaster on, so nested items are tagged like their parent.
void emitItem(const ItemContext& context, const model::Value& item, bool fromMaster,
              SceneNodes& out) {
  // Returning here for a group hides everything inside it too, whatever the children's own flags
  // say.
  if (item["hidden"].isTrue()) return;
  std::string_view type = item["type"].asStringView();
  GroupNode group;
  group.opacity = item["opacity"].asNumber(1);
  group.itemId = item["id"].asString();
  group.fromMaster = fromMaster;
  if (type == "group") {
    for (const model::Value& child : item["children"].elements())
      emitItem(context, child, fromMaster, group.children);
  } else {
    double width = item["width"].asNumber(0);
    double height = item["height"].asNumber(0);
    if (type == "shape")
      shapeNodes(context, item, width, height, group.children);
    else if (type == "text")
      textFrameNodes(context, item, fromMaster, width, height, group.children);
    else if (type == "image")
      pictureFrameNodes(context, item, width, height, group.children);
    else if (type == "table")
      tableNodes(context.doc, context.layout, item, group.children);
    else if (type == "custom")
      customNodes(context, item, width, height, group.children);
    group.transform = model::itemTransform(item);
  }
  // Items that produced nothing, such as an unknown type or a group of hidden children, leave no
  // empty group in the scene.
  if (!group.children.empty()) out.push_back(SceneNode{std::move(group)});
}

}  // namespace

// The path is closed, so a stroke gets a join at all four corners instead of two loose caps at the
// starting point.
model::PathCommands rectanglePath(double x, double y, double width, double height) {
  return {model::moveTo(x, y), model::lineTo(x + width, y), model::lineTo(x + width, y + height),
          model::lineTo(x, y + height), model::closePath()};
}

void emitPathNode(SceneNodes& out, const model::PathCommands& path, FillRule rule,
                  const model::Value& fill, const model::Value& stroke, double width, double height,
                  const model::Value& swatchesOrDoc) {
  PathNode node;
  node.fill = fillToPaint(fill, width, height, swatchesOrDoc);
  node.stroke = strokeToStyle(stroke, swatchesOrDoc);
  // Checked before the path is copied, so invisible shapes cost no copy and callers can test for
  // an empty list.
  if (!node.fill && !node.stroke) return;
  node.path = path;
  node.fillRule = rule;
  out.push_back(SceneNode{std::move(node)});
}

SceneNode translatedGroup(double x, double y, SceneNodes children) {
  GroupNode group;
  group.transform = model::translation(x, y);
  group.children = std::move(children);
  return SceneNode{std::move(group)};
}

void itemNodes(const model::Value& doc, const typeset::DocumentLayout* layout,
               std::string_view pageId, const model::Value& item, bool fromMaster,
               const PageSceneOptions& options, SceneNodes& out) {
  emitItem(ItemContext{doc, layout, pageId, options}, item, fromMaster, out);
}

}  // namespace brisle::render
