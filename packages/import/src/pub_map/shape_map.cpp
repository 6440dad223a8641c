// One shape of the model becomes one or more items: a text frame, picture
// frame, shape or group, plus the items that stand in for what the item
// itself cannot show (a picture fill behind it, the outline of a shaped
// text box, one line per side of unequal borders).

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "brisle/model/factories.h"
#include "brisle/model/geometry.h"
#include "brisle/model/ids.h"
#include "brisle/model/text.h"
#include "map_context.h"

namespace brisle::import::pubmap {

using model::Value;

namespace {

// Maps publication shapes to document items. mapShapes walks a list and isolates failures per
// shape; mapShape reports the effects that are lost and hands the shape to the mapper for its
// type, which returns its items from back to front. Mappers derive an unrotated box, apply the
// fields common to items through withCommon, and then override what differs for their kind. The
// shared context collects reports, mapped ids, text frames, chain ids and finished WordArt stories
// for later stages. Groups recurse through mapShape and afterwards move their children by the
// group's own flips and rotation.
constexpr int MAX_GROUP_DEPTH = 32;
constexpr double MAX_WRAP_OFFSET = 1000;
constexpr double MAX_SHADOW_OFFSET = 1000;
constexpr double DEFAULT_INSET = 2.88;
// In the order of the shape's borders array; applyBorders uses the same index for the name and for
// the edge it draws.
constexpr const char* SIDE_NAMES[4] = {"top", "right", "bottom", "left"};

// The result begins a sentence that goes on with " effect was removed", so the fallback "An" reads
// "An effect was removed".
std::string effectName(std::string_view effect) {
  if (effect == "shadow") return "Shadow";
  if (effect == "3d") return "3-D";
  if (effect == "glow") return "Glow";
  if (effect == "softEdge") return "Soft edge";
  if (effect == "reflection") return "Reflection";
  if (effect == "bevel") return "Bevel";
  return "An";
}

// The box before any rotation. Turning and flipping are kept as separate fields of the item.
model::Rect boxOf(const PubShape& shape) {
  return {coordinate(shape.x), coordinate(shape.y), extent(shape.width), extent(shape.height)};
}

// The item has one offset for all sides, so the largest of the four distances is taken: 9, 0, 9
// and 4 give 9. A mode not listed here becomes "none", with offset 0 whatever the distances say.
Value mapWrap(MapContext& context, const PubWrap& wrap, std::optional<std::size_t> page) {
  std::string mode = "none";
  if (wrap.mode == "square") {
    mode = "box";
  } else if (wrap.mode == "tight" || wrap.mode == "through") {
    mode = "contour";
    if (!wrap.polygon.empty()) {
      context.approx("wrap.polygon",
                     "Edited wrap points were replaced by wrapping around the shape outline.",
                     page);
    }
  } else if (wrap.mode == "topBottom") {
    mode = "jump";
  }
  double offset = 0;
  if (mode != "none") {
    for (double d : {wrap.distPt.top, wrap.distPt.right, wrap.distPt.bottom, wrap.distPt.left}) {
      offset = std::max(offset, clampNumber(d, 0, MAX_WRAP_OFFSET, 0));
    }
  }
  return Value::object({{"mode", mode}, {"offset", offset}});
}

Value noWrap() {
  return Value::object({{"mode", "none"}, {"offset", 0}});
}

// Two missing properties count as equal, and widths are compared exactly. Arrowheads play no part
// in the comparison.
bool sameLine(const PubLine& a, const PubLine& b) {
  return a.color == b.color && a.width == b.width && a.dash == b.dash && a.join == b.join &&
         a.cap == b.cap && a.compound == b.compound && a.opacity == b.opacity;
}

// The picture behind an object with a picture fill; nothing when the image
// is missing.
std::optional<Value> fillPicture(MapContext& context, const PubShape& shape, const model::Rect& box,
                                 const Value& clip, const Target& target) {
  const PubFill& fill = shape.fill;
  std::optional<std::string> asset;
  // Both a fill without an image id and an image that cannot be had leave the asset empty, and
  // both end in the same report.
  if (fill.imageId) asset = imageAsset(context, *fill.imageId);
  if (!asset) {
    context.dropped("fill.image.missing",
                    "A picture or texture fill was removed because its image is missing or "
                    "unreadable.",
                    target.pageIndex);
    return std::nullopt;
  }
  if (fill.mode == "tile" || fill.mode == "pattern") {
    context.approx("fill.image.tile",
                   "Tiled texture and pattern fills were imported as a single stretched picture.",
                   target.pageIndex);
  }
  Value picture = model::createPictureFrame(box, *asset);
  model::ObjectBuilder out(picture);
  out.set("name", (shape.name.empty() ? std::string("Shape") : shape.name) + " (fill)");
  out.set("rotation", normalizeAngle(shape.rotation));
  out.set("flipH", shape.flipH).set("flipV", shape.flipV);
  // The opacities multiply, because shape and fill fade the same picture: 0.5 for the shape and
  // 0.8 for the fill give 0.4.
  out.set("opacity", fraction(shape.opacity) * fraction(fill.opacity));
  out.set("hidden", shape.hidden).set("locked", shape.locked);
  out.set("wrap", noWrap());
  // A line encloses no area to show a picture in, so the plain box is used as the clip instead.
  out.set("clip", clip["kind"].asStringView() == "line"
                      ? Value::object({{"kind", "rect"}, {"cornerRadius", 0}})
                      : clip);
  out.set("fit", "stretch");
  return std::move(out).build();
}

// Borders per side of a text or picture frame: one stroke when all four are
// equal, else one line item per present side.
std::optional<PubLine> applyBorders(MapContext& context, const PubShape& shape,
                                    const model::Rect& box, const Target& target,
                                    std::vector<Value>& lines) {
  const auto& b = shape.borders;
  const bool any = b[0] || b[1] || b[2] || b[3];
  // Without borders per side the shape's own line is the stroke. The caller strokes the frame with
  // whatever is returned here.
  if (!any) return shape.line;
  if (b[0] && b[1] && b[2] && b[3] && sameLine(*b[0], *b[1]) && sameLine(*b[0], *b[2]) &&
      sameLine(*b[0], *b[3])) {
    return b[0];
  }
  context.approx("border.sides",
                 "Frames with different borders per side: each side was imported as a separate "
                 "line.",
                 target.pageIndex);
  const double w = box.width;
  const double h = box.height;
  const model::Point centre{box.x + w / 2, box.y + h / 2};
  const double rotation = normalizeAngle(shape.rotation);
  // This matrix turns about the origin, which is why the midpoints below are first taken relative
  // to the frame's centre.
  const model::Matrix turn = model::rotation(rotation);
  for (std::size_t side = 0; side < 4; ++side) {
    if (!b[side]) continue;
    // The side's ends in the frame's own box, mirrored by the frame's flips.
    model::Point from{0, 0};
    // The starting values are the top edge, side 0; the next lines replace them for right, bottom
    // and left.
    model::Point to{w, 0};
    if (side == 1) from = {w, 0}, to = {w, h};
    if (side == 2) from = {0, h}, to = {w, h};
    if (side == 3) from = {0, 0}, to = {0, h};
    // Mirrors both ends within the frame: with flipH the right side, at x = w, lands at x = 0. The
    // rotation comes after this, as the flips belong to the unrotated frame.
    for (model::Point* p : {&from, &to}) {
      if (shape.flipH) p->x = w - p->x;
      if (shape.flipV) p->y = h - p->y;
    }
    // A frame of 100 by 40 at the origin, turned by 180, has its right side's midpoint at (50, 0)
    // from the centre. It moves to (-50, 0), which with lw 0 and lh 40 gives a line box at (0, 0).
    const model::Point mid{(from.x + to.x) / 2 - w / 2, (from.y + to.y) / 2 - h / 2};
    const model::Point moved = model::applyToPoint(turn, mid);
    // A side runs along one axis, so one of these two is 0. The absolute value is needed because a
    // flip can swap the order of the ends.
    const double lw = std::abs(to.x - from.x);
    const double lh = std::abs(to.y - from.y);
    // The box is placed unrotated about the moved midpoint, and the line then gets the frame's
    // rotation itself, so the position and the turn are applied once each.
    const model::Rect lineBox{centre.x + moved.x - lw / 2, centre.y + moved.y - lh / 2, lw, lh};
    Value line = model::createShape(lineBox, Value::object({{"kind", "line"}}));
    model::ObjectBuilder out(line);
    out.set("name", (shape.name.empty() ? std::string("Frame") : shape.name) + " border (" +
                        SIDE_NAMES[side] + ")");
    out.set("rotation", rotation);
    out.set("opacity", fraction(shape.opacity));
    out.set("hidden", shape.hidden).set("locked", shape.locked);
    out.set("fill", Value::object({{"type", "none"}}));
    out.set("stroke", mapStroke(context, b[side], target.pageIndex));
    lines.push_back(std::move(out).build());
  }
  // The sides are now separate items, so the frame must get no stroke of its own, or the borders
  // would be drawn twice.
  return std::nullopt;
}

// Returns, from back to front, the fill picture, the outline of a shaped box, the text frame and
// the border lines, each but the frame only where needed. The frame holds no text yet: it names a
// story id and is recorded in the context, so that the stories can be connected to their frames
// later.
std::vector<Value> mapTextShape(MapContext& context, const PubShape& shape, const Target& target) {
  std::vector<Value> items;
  model::Rect box = boxOf(shape);
  double rotation = normalizeAngle(shape.rotation);
  const std::string storyKey = target.chainKey;
  std::string storyId;
  if (shape.storyId) {
    // The key joins the source story with the chain key. The first frame met creates the new story
    // id and later frames of that chain reuse it, while the same source story under another chain
    // key gets a different id.
    auto [found, inserted] =
        context.chainStories.try_emplace({*shape.storyId, storyKey}, std::string());
    if (inserted) found->second = model::newId("story");
    storyId = found->second;
  } else {
    // A frame without a story in the source still gets an id of its own. Its record then has no
    // source story.
    storyId = model::newId("story");
  }
  Value frame = withCommon(context, model::createTextFrame(box, storyId), shape, target);
  const Value geometry =
      mapGeometry(context, shape.geometry, box.width, box.height, target.pageIndex);
  // A rectangle with rounded corners counts as shaped too, so it also gets a separate outline.
  const bool shaped =
      geometry["kind"].asStringView() != "rect" || geometry["cornerRadius"].asNumber() > 0;

  std::vector<Value> borderLines;
  const std::optional<PubLine> line = applyBorders(context, shape, box, target, borderLines);
  Value fill = mapFill(context, shape.fill, target.pageIndex);
  Value stroke = mapStroke(context, line, target.pageIndex);
  if (shape.fill.type == "image") {
    if (auto picture = fillPicture(context, shape, box, geometry, target))
      items.push_back(*picture);
  }
  if (shaped) {
    context.approx("text.shape",
                   "Text in shaped boxes is laid out in the rectangular frame; the shape is drawn "
                   "behind it.",
                   target.pageIndex);
    // The outline takes over the fill and stroke, and the frame's own are cleared below, so that
    // neither is painted twice. It is added before the frame and so lies behind the text.
    Value outline = withCommon(context, model::createShape(box, geometry), shape, target);
    outline =
        outline
            .with("name", (shape.name.empty() ? std::string("Text box") : shape.name) + " (shape)")
            .with("fill", fill)
            .with("stroke", stroke)
            .with("wrap", noWrap());
    items.push_back(outline);
    fill = Value::object({{"type", "none"}});
    stroke = mapStroke(context, std::nullopt, target.pageIndex);
  }

  model::ObjectBuilder out(frame);
  // Limited to 1 to 64 before rounding down, so the count stays a whole number of at least 1.
  const double columns = clampNumber(static_cast<double>(shape.columns.count), 1, 64, 1);
  out.set("columns",
          Value::object({{"count", std::floor(columns)},
                         {"gutter", clampNumber(shape.columns.gutterPt, 0, MAX_SIZE, 12)}}));
  out.set("insets",
          Value::object({{"top", clampNumber(shape.insetsPt.top, 0, MAX_SIZE, DEFAULT_INSET)},
                         {"right", clampNumber(shape.insetsPt.right, 0, MAX_SIZE, DEFAULT_INSET)},
                         {"bottom", clampNumber(shape.insetsPt.bottom, 0, MAX_SIZE, DEFAULT_INSET)},
                         {"left", clampNumber(shape.insetsPt.left, 0, MAX_SIZE, DEFAULT_INSET)}}));
  const std::string& align = shape.verticalAlign;
  // A value other than "middle" or "bottom" becomes "top".
  out.set("verticalAlign", align == "middle" || align == "bottom" ? align : "top");
  std::string autoFit = "none";
  if (shape.autoFit == "grow" || shape.autoFit == "shrink") {
    autoFit = shape.autoFit;
  } else if (shape.autoFit == "bestFit") {
    autoFit = "shrink";
    context.approx("text.autofit.bestFit",
                   "\"Best fit\" text was imported as \"shrink text on overflow\".",
                   target.pageIndex);
  }
  out.set("autoFit", autoFit);
  out.set("fill", fill).set("stroke", stroke);
  // A quarter turn of the text becomes a turn of the frame. Width and height are swapped about the
  // same centre, so the turned frame covers the old area: a box of 200 by 50 at (0, 0) becomes 50
  // by 200 at (75, -75). The fill picture, outline and border lines were made above from the
  // unswapped box and stay as they are.
  if (shape.textRotation == 90 || shape.textRotation == 270) {
    const model::Point centre{box.x + box.width / 2, box.y + box.height / 2};
    box = {centre.x - box.height / 2, centre.y - box.width / 2, box.height, box.width};
    out.set("x", box.x).set("y", box.y).set("width", box.width).set("height", box.height);
    rotation = normalizeAngle(rotation + shape.textRotation);
  } else if (shape.textRotation == 180) {
    // A half turn covers the same area, so the box can stay as it is.
    rotation = normalizeAngle(rotation + 180);
  }
  // Replaces the rotation set by withCommon, which knows nothing of the text's own turn.
  out.set("rotation", rotation);
  frame = std::move(out).build();
  items.push_back(frame);
  items.insert(items.end(), borderLines.begin(), borderLines.end());

  // What later stages need to find this frame again. It is taken after the text rotation, so the
  // inner corner belongs to the final box, though not yet turned by the frame's rotation.
  FrameRecord record;
  record.frameId = frame["id"].asString();
  record.storyId = storyId;
  record.chainKey = storyKey;
  record.pubStoryId = shape.storyId;
  record.chainIndex = shape.chainIndex;
  // The number of frames recorded before this one, so it counts up from 0 in the order of mapping.
  record.order = context.frames.size();
  record.containerId = target.containerId;
  // Depends on mapPublication passing "page" as the chain key for pages and an id for masters.
  record.onPage = target.chainKey == "page";
  record.innerX = box.x + frame["insets"]["left"].asNumber();
  record.innerY = box.y + frame["insets"]["top"].asNumber();
  context.frames.push_back(record);
  return items;
}

// Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx), so a two-byte letter
// such as "é" counts once.
std::size_t codePoints(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// The lines of a WordArt text (CR LF, CR or LF between them), without the
// empty lines at its end.
std::vector<std::string> wordArtLines(std::string_view text) {
  // Starts with one line, so even an empty text gives one. mapWordArt divides by the number of
  // lines and relies on this.
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      // Skips the LF of a CR LF pair, which would otherwise count as a second break.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += text[i];
    }
  }
  // Keeps the first line even if it is empty. "A" followed by two line breaks gives just "A", so
  // trailing breaks do not make the text smaller.
  while (lines.size() > 1 && lines.back().empty())
    lines.pop_back();
  return lines;
}

// WordArt bends and stretches its text to the shape's box; here the text
// is set straight in a frame of that box, as large as fits: one line's
// height each, no wider than the box by the same advance estimate as the
// SVG importer's text, with shrink-to-fit for where the estimate is short.
std::vector<Value> mapWordArt(MapContext& context, const PubShape& shape, const Target& target) {
  constexpr double LINE_HEIGHT = 1.2;  // of the font size, for one line
  const PubWordArt& art = *shape.wordArt;
  context.approx("shape.wordArt",
                 "WordArt was imported as plain text in a text frame; its shape and effects were "
                 "removed.",
                 target.pageIndex);
  const model::Rect box = boxOf(shape);
  const std::vector<std::string> lines = wordArtLines(art.text);
  std::size_t longest = 0;
  for (const std::string& line : lines)
    longest = std::max(longest, codePoints(line));
  // The height sets the first limit and the width the second. For "Summer" and "Sale" in a box of
  // 300 by 60, the height allows 60 / (2 * 1.2) = 25 and the width 300 / (6 * 0.56), about 89, so
  // the size is 25.
  double size = box.height / (static_cast<double>(lines.size()) * LINE_HEIGHT);
  // The estimated width of one character as a share of the font size; bold letters are taken as
  // wider.
  const double advance = art.bold ? 0.62 : 0.56;
  // An empty text has no longest line to divide by, so there the height alone decides.
  if (longest > 0) size = std::min(size, box.width / (static_cast<double>(longest) * advance));
  size = clampNumber(size, 0.5, 1638, 10);

  // The text takes the fill's colour (a gradient's first stop); an
  // unfilled WordArt its outline's, else black.
  PubColor color;
  double opacity = 1;
  const PubFill& fill = shape.fill;
  if (fill.type == "solid") {
    color = fill.color;
    opacity = fill.opacity;
  } else if (fill.type == "gradient" && !fill.stops.empty()) {
    // Looks for the smallest offset rather than taking the front of the list, so the stops need
    // not be sorted.
    const auto first = std::min_element(
        fill.stops.begin(), fill.stops.end(),
        [](const PubGradientStop& a, const PubGradientStop& b) { return a.offset < b.offset; });
    color = first->color;
    opacity = first->opacity;
  } else if (shape.line) {
    color = shape.line->color;
    opacity = shape.line->opacity;
  }

  model::ObjectBuilder chars;
  if (!art.fontFamily.empty()) chars.set("fontFamily", art.fontFamily);
  chars.set("fontSize", size);
  chars.set("fontWeight", art.bold ? 700 : 400);
  chars.set("fontStyle", art.italic ? "italic" : "normal");
  if (art.underline) chars.set("underline", true);
  // The opacity of the fill or line goes into the text colour. The shape's own opacity is set on
  // the frame by withCommon, so the two stay separate.
  chars.set("color", mapColor(context, color, fraction(opacity), target.pageIndex));
  const Value charProps = std::move(chars).build();
  // Both kinds of justified WordArt become "justifyAll"; an alignment not named here is centred.
  const std::string_view align = art.align == "left"    ? "left"
                                 : art.align == "right" ? "right"
                                 : art.align == "letterJustify" || art.align == "wordJustify"
                                     ? "justifyAll"
                                     : "center";
  const Value paraProps = Value::object(
      {{"align", align}, {"lineSpacing", Value::object({{"mode", "multiple"}, {"value", 1}})}});
  std::vector<Value> paragraphs;
  // One paragraph for each line keeps the breaks. The runs and paragraphs name no style, so the
  // properties set here carry the look.
  for (const std::string& line : lines) {
    Value run = Value::object({{"text", line}, {"styleId", nullptr}, {"props", charProps}});
    paragraphs.push_back(model::normalizeRuns(Value::object(
        {{"styleId", nullptr}, {"props", paraProps}, {"runs", Value::array({run})}})));
  }

  const std::string storyId = model::newId("story");
  Value frame = withCommon(context, model::createTextFrame(box, storyId), shape, target);
  model::ObjectBuilder out(frame);
  // The font size was worked out from the full box, so insets would take away room it counts on.
  out.set("insets", Value::object({{"top", 0}, {"right", 0}, {"bottom", 0}, {"left", 0}}));
  out.set("verticalAlign", "middle");
  out.set("autoFit", "shrink");
  out.set("fill", Value::object({{"type", "none"}}));
  out.set("stroke", mapStroke(context, std::nullopt, target.pageIndex));
  frame = std::move(out).build();
  // The text is complete at this point, so the story is stored directly with its single frame. No
  // frame record is added to the context, unlike for text boxes.
  context.stories.set(storyId,
                      Value::object({{"id", storyId},
                                     {"frameIds", Value::array({frame["id"]})},
                                     {"paragraphs", Value::array(std::move(paragraphs))}}));
  return {frame};
}

bool hasEffect(const PubShape& shape, std::string_view effect) {
  return std::find(shape.effects.begin(), shape.effects.end(), effect) != shape.effects.end();
}

// A copy of a mapped item to draw its shadow: moved by the shadow's offset,
// at the shadow's opacity, without wrap, name suffix "(shadow)".
Value shadowCopy(const PubShape& shape, const Value& item, const std::string& kind) {
  // The offsets may be negative, for a shadow to the left or above, and are limited to 1000 either
  // way. An item at x = 100 with an offset of 3 has its shadow at 103.
  const double offsetX = clampNumber(shape.shadowDx, -MAX_SHADOW_OFFSET, MAX_SHADOW_OFFSET, 2);
  const double offsetY = clampNumber(shape.shadowDy, -MAX_SHADOW_OFFSET, MAX_SHADOW_OFFSET, 2);
  const std::string_view id = item["id"].asStringView();
  // The copy needs an id of its own. The part before the first underscore is the prefix that newId
  // is given again.
  return item
      .with("id", model::newId(id.substr(0, id.find('_'))))  // the same kind of id
      .with("name", (shape.name.empty() ? kind : shape.name) + " (shadow)")
      .with("x", item["x"].asNumber() + offsetX)
      .with("y", item["y"].asNumber() + offsetY)
      .with("opacity", item["opacity"].asNumber(1) * fraction(shape.shadowOpacity))
      .with("wrap", noWrap())
      .without("altText");
}

// Returns, from back to front, the fill picture, the shadow, the picture frame and the border
// lines. A missing image does not drop the frame: it stays, without an asset, so the layout keeps
// its place.
std::vector<Value> mapPicture(MapContext& context, const PubShape& shape, const Target& target) {
  std::vector<Value> items;
  const model::Rect box = boxOf(shape);
  std::optional<std::string> asset;
  bool recolored = false;
  if (shape.imageId && shape.recolor) {
    asset = recoloredImageAsset(context, *shape.imageId, *shape.recolor);
    recolored = asset.has_value();
  }
  // Also the way back when recolouring fails: the original image is used, and recolored stays
  // false so that this is reported below.
  if (shape.imageId && !asset) asset = imageAsset(context, *shape.imageId);
  if (!asset) {
    context.approx("image.missing",
                   "A picture is missing or unreadable; an empty picture frame was imported.",
                   target.pageIndex);
  }
  const Value geometry =
      mapGeometry(context, shape.geometry, box.width, box.height, target.pageIndex);
  const Value clip = geometry["kind"].asStringView() == "line"
                         ? Value::object({{"kind", "rect"}, {"cornerRadius", 0}})
                         : geometry;
  std::vector<Value> borderLines;
  const std::optional<PubLine> line = applyBorders(context, shape, box, target, borderLines);
  if (shape.fill.type == "image") {
    if (auto picture = fillPicture(context, shape, box, geometry, target))
      items.push_back(*picture);
  }
  const bool shadowed = hasEffect(shape, "shadow");
  std::optional<std::string> shadowAsset;
  // The shadow needs a silhouette of the image in the shadow's colour. Without one the effect is
  // reported as removed further down.
  if (shadowed && shape.imageId)
    shadowAsset = silhouetteImageAsset(context, *shape.imageId, shape.shadowColor);
  Value frame = withCommon(context, model::createPictureFrame(box, asset ? Value(*asset) : Value()),
                           shape, target);
  model::ObjectBuilder out(frame);
  out.set("clip", clip);
  out.set("fill", mapFill(context, shape.fill, target.pageIndex));
  out.set("stroke", mapStroke(context, line, target.pageIndex));

  // Crops are shares of the whole picture's size. A negative one leaves a gap between the frame's
  // edge and the picture instead of cutting something off.
  const double left = clampNumber(shape.crop.left, -10, 1, 0);
  const double right = clampNumber(shape.crop.right, -10, 1, 0);
  const double top = clampNumber(shape.crop.top, -10, 1, 0);
  const double bottom = clampNumber(shape.crop.bottom, -10, 1, 0);
  // The share of the picture that the frame shows. Crops of 0.25 left and right leave 0.5, so a
  // frame 100 wide needs a picture 200 wide, placed at x = -50.
  const double mw = 1 - left - right;
  const double mh = 1 - top - bottom;
  const bool cropped = left != 0 || right != 0 || top != 0 || bottom != 0;
  // Crops that leave almost nothing, such as 0.6 left and 0.4 right, would make the divisions
  // below give a huge or infinite size. The picture then fills the frame uncropped.
  if (mw < 0.001 || mh < 0.001) {
    context.approx("image.crop.invalid",
                   "A picture crop could not be applied; the whole picture is shown.",
                   target.pageIndex);
    out.set("content",
            Value::object({{"x", 0}, {"y", 0}, {"width", box.width}, {"height", box.height}}));
    out.set("fit", "stretch");
  } else {
    const double w = box.width / mw;
    const double h = box.height / mh;
    out.set("content",
            Value::object({{"x", -left * w}, {"y", -top * h}, {"width", w}, {"height", h}}));
    // A cropped picture must keep exactly the content box set above, so it is not fitted again.
    out.set("fit", cropped ? "none" : "stretch");
  }
  // Reports just the case in which recolouring was asked for and gave no image.
  if (shape.recolor && !recolored)
    context.approx("image.recolor",
                   "Picture recolouring is not supported; the original colours are shown.",
                   target.pageIndex);
  if (shape.brightness)
    context.approx("image.brightness",
                   "Picture brightness adjustments are not supported; the original picture is "
                   "shown.",
                   target.pageIndex);
  if (shape.contrast)
    context.approx("image.contrast",
                   "Picture contrast adjustments are not supported; the original picture is shown.",
                   target.pageIndex);
  if (shape.grayscale)
    context.approx(
        "image.grayscale",
        "Greyscale picture colour mode is not supported; the original colours are shown.",
        target.pageIndex);
  Value picture = std::move(out).build();
  // Copied from the finished picture, so the crop, clip and rotation of the shadow match it.
  if (shadowAsset) {
    // The shadow: the picture's silhouette behind it.
    items.push_back(shadowCopy(shape, picture, "Picture")
                        .with("assetId", *shadowAsset)
                        .with("stroke", Value()));
  } else if (shadowed) {
    // mapShape leaves out the shadow of pictures from its own report, so the loss has to be told
    // here.
    context.dropped("effect.shadow", "Shadow effect was removed (Brisle has no equivalent).",
                    target.pageIndex);
  }
  items.push_back(std::move(picture));
  items.insert(items.end(), borderLines.begin(), borderLines.end());
  return items;
}

// A shape becomes one item, with a second one behind it if it has a shadow. With an image fill, a
// picture frame clipped to the outline takes the place of the shape.
std::vector<Value> mapPlainShape(MapContext& context, const PubShape& shape, const Target& target) {
  const model::Rect box = boxOf(shape);
  const Value geometry =
      mapGeometry(context, shape.geometry, box.width, box.height, target.pageIndex);
  const bool isLine = geometry["kind"].asStringView() == "line";
  const Value stroke = mapStroke(context, shape.line, target.pageIndex);
  if (shape.fill.type == "image" && !isLine) {
    std::vector<Value> items;
    if (auto picture = fillPicture(context, shape, box, geometry, target)) {
      Value fill = *picture;
      model::ObjectBuilder out(fill);
      out.set("name", shape.name);
      out.set("wrap", mapWrap(context, shape.wrap, target.pageIndex));
      out.set("stroke", stroke);
      const std::string alt = trimmed(shape.altText);
      if (!alt.empty()) out.set("altText", alt);
      items.push_back(std::move(out).build());
    }
    return items;
  }
  Value item = withCommon(context, model::createShape(box, geometry), shape, target);
  model::ObjectBuilder out(item);
  // A line has no inside, so a fill given for it is ignored.
  out.set("fill", isLine ? Value::object({{"type", "none"}})
                         : mapFill(context, shape.fill, target.pageIndex));
  out.set("stroke", stroke);
  if (shape.line) {
    out.set("arrowStart", mapArrowhead(shape.line->arrowStart));
    out.set("arrowEnd", mapArrowhead(shape.line->arrowEnd));
  }
  Value mapped = std::move(out).build();
  if (!hasEffect(shape, "shadow")) return {mapped};
  // The shadow: the same outline in the shadow's colour behind the shape.
  const Value color = mapColor(context, shape.shadowColor, 1, target.pageIndex);
  Value shadow = shadowCopy(shape, mapped, "Shape");
  // The shadow is filled or stroked only where the shape is, so an unfilled outline casts just an
  // outline. The stroke keeps its width and dashes and changes colour alone.
  if (mapped["fill"]["type"].asStringView() != "none")
    shadow = shadow.with("fill", Value::object({{"type", "solid"}, {"color", color}}));
  if (mapped["stroke"].isObject())
    shadow = shadow.with("stroke", mapped["stroke"].with("color", color));
  return {shadow, mapped};
}

std::vector<Value> mapBorderArt(MapContext& context, const PubShape& shape, const Target& target) {
  const model::Rect box = boxOf(shape);
  // Half the shorter side is the widest border that fits, but the limit does not fall below 0.5,
  // so that the range passed to the clamp stays valid for tiny boxes. A box of 8 by 100 gives 4.
  const double limit = std::max(0.5, std::min(box.width, box.height) / 2);
  const double width = clampNumber(shape.widthPt, 0.5, limit, std::min(6.0, limit));
  // Drawn in by half the width on each side, so that a stroke centred on this outline ends at the
  // original box. With a width of 10, a box of 200 by 100 at (0, 0) becomes 190 by 90 at (5, 5).
  const model::Rect inset{box.x + width / 2, box.y + width / 2, std::max(0.0, box.width - width),
                          std::max(0.0, box.height - width)};
  Value item = withCommon(context, model::createShape(inset), shape, target);
  item =
      item.with("name", shape.name.empty() ? std::string("BorderArt") : shape.name)
          .with("fill", Value::object({{"type", "none"}}))
          .with(
              "stroke",
              Value::object({{"color", model::Value::object(
                                           {{"space", "rgb"}, {"r", 0.5}, {"g", 0.5}, {"b", 0.5}})},
                             {"width", width},
                             {"dash", Value::array()},
                             {"join", "miter"},
                             {"cap", "butt"}}));
  context.approx("shape.borderArt",
                 "BorderArt was imported as a plain grey border of the same width.",
                 target.pageIndex);
  return {item};
}

// Children are mapped first, each possibly into several items, and then moved by the group's flips
// and rotation. The group is built around the result, so its box follows the mapped children and
// not the size given in the source.
std::vector<Value> mapGroup(MapContext& context, const PubShape& shape, const Target& target,
                            int depth) {
  std::vector<Value> children;
  for (const PubShape& child : shape.children) {
    // Caught for each child, so a failing one costs just itself and not the whole group.
    try {
      std::vector<Value> mapped = mapShape(context, child, target, depth + 1);
      children.insert(children.end(), mapped.begin(), mapped.end());
    } catch (const std::exception& error) {
      context.dropped("shape.error",
                      std::string("An object could not be imported (") + error.what() + ").",
                      target.pageIndex);
    }
  }
  // A group in which nothing could be mapped leaves no empty group behind.
  if (children.empty()) return {};
  const double rotation = normalizeAngle(shape.rotation);
  const model::Rect box = boxOf(shape);
  // The children's positions do not yet include the group's own turn, so it is applied here about
  // the centre of the source box. Inner groups have done the same for theirs by the time they
  // return.
  if (rotation != 0 || shape.flipH || shape.flipV) {
    const model::Point centre{box.x + box.width / 2, box.y + box.height / 2};
    for (Value& child : children)
      child = transformItem(child, centre.x, centre.y, rotation, shape.flipH, shape.flipV);
  }
  // Comes after the turning, so that children handed up without their group still stand in the
  // right place.
  if (depth >= MAX_GROUP_DEPTH) {
    context.approx("group.depth", "Very deeply nested groups were flattened.", target.pageIndex);
    return children;
  }
  std::vector<model::Rect> bounds;
  for (const Value& child : children)
    bounds.push_back(model::itemBounds(child));
  Value group = model::createGroup(Value::array(children), model::unionBounds(bounds));
  model::ObjectBuilder out(group);
  out.set("name", shape.name);
  out.set("opacity", fraction(shape.opacity));
  out.set("hidden", shape.hidden).set("locked", shape.locked);
  out.set("wrap", mapWrap(context, shape.wrap, target.pageIndex));
  // The children are already turned. The angle is noted on the group in addition, and
  // transformItem adds to it when an outer group turns this one.
  if (rotation != 0) out.set("angle", rotation);
  const std::string alt = trimmed(shape.altText);
  if (!alt.empty()) out.set("altText", alt);
  return {std::move(out).build()};
}

}  // namespace

// Moves an item by a group's flips and rotation about the group's centre.
Value transformItem(const Value& item, double centreX, double centreY, double rotation, bool flipH,
                    bool flipV) {
  const model::Point centre{centreX, centreY};
  // The children are moved about the same outer centre, not the inner group's own, and the group's
  // box is then taken anew from their bounds. Turning the old box would not fit them.
  if (item["type"].asStringView() == "group") {
    std::vector<Value> children;
    std::vector<model::Rect> bounds;
    for (const Value& child : item["children"].elements()) {
      children.push_back(transformItem(child, centre.x, centre.y, rotation, flipH, flipV));
      bounds.push_back(model::itemBounds(children.back()));
    }
    const model::Rect box = model::unionBounds(bounds);
    model::ObjectBuilder out(item);
    out.set("children", Value::array(std::move(children)))
        .set("x", box.x)
        .set("y", box.y)
        .set("width", box.width)
        .set("height", box.height)
        .set("angle", normalizeAngle(item["angle"].asNumber() + rotation));
    return std::move(out).build();
  }
  const model::Rect box = model::itemBox(item);
  // The item's centre relative to the group's. With the group's centre at (100, 100), a box of 20
  // by 20 at (120, 90) gives (30, 0); flipH makes it (-30, 0), and without rotation the new x is
  // 100 - 30 - 10 = 60.
  model::Point c{box.x + box.width / 2 - centre.x, box.y + box.height / 2 - centre.y};
  if (flipH) c.x = -c.x;
  if (flipV) c.y = -c.y;
  // The flips come before the rotation. The other order would put the item elsewhere, since a
  // mirror and a turn cannot be swapped freely.
  c = model::applyToPoint(model::rotation(rotation), c);
  const double r = item["rotation"].asNumber();
  // One flip mirrors the item and so reverses its turn; two flips amount to a half turn and leave
  // its sense alone. An item at 30 in a group flipped once and turned by 10 gets -30 + 10 = -20,
  // before normalising.
  const double ownRotation = flipH != flipV ? -r : r;
  model::ObjectBuilder out(item);
  out.set("x", centre.x + c.x - box.width / 2)
      .set("y", centre.y + c.y - box.height / 2)
      .set("rotation", normalizeAngle(ownRotation + rotation))
      .set("flipH", item["flipH"].asBool() != flipH)
      .set("flipV", item["flipV"].asBool() != flipV);
  return std::move(out).build();
}

// Children hold coordinates in the same space as their group, not relative to it, so group and
// children all move by the same distance.
Value shiftItem(const Value& item, double dx, double dy) {
  model::ObjectBuilder out(item);
  out.set("x", item["x"].asNumber() + dx).set("y", item["y"].asNumber() + dy);
  if (item["type"].asStringView() == "group") {
    std::vector<Value> children;
    for (const Value& child : item["children"].elements())
      children.push_back(shiftItem(child, dx, dy));
    out.set("children", Value::array(std::move(children)));
  }
  return std::move(out).build();
}

// The fields every item shares.
Value withCommon(MapContext& context, Value item, const PubShape& shape, const Target& target) {
  // Starts from the item as the factory made it. Mappers call this first and then set their own
  // values, which replace the ones given here.
  model::ObjectBuilder out(item);
  out.set("name", shape.name);
  out.set("rotation", normalizeAngle(shape.rotation));
  out.set("flipH", shape.flipH).set("flipV", shape.flipV);
  out.set("opacity", fraction(shape.opacity));
  out.set("hidden", shape.hidden).set("locked", shape.locked);
  out.set("wrap", mapWrap(context, shape.wrap, target.pageIndex));
  // A text of blanks alone counts as no alternative text, and the field is then not set.
  const std::string alt = trimmed(shape.altText);
  if (!alt.empty()) out.set("altText", alt);
  return std::move(out).build();
}

std::vector<Value> mapShape(MapContext& context, const PubShape& shape, const Target& target,
                            int depth) {
  // Noted before any mapping, so the id is present even if the shape yields no items or fails.
  if (!shape.id.empty()) context.mappedShapeIds.insert(shape.id);
  for (const std::string& effect : shape.effects) {
    // Shadows of pictures and plain shapes are drawn with them.
    if (effect == "shadow" &&
        (shape.type == "picture" || (shape.type == "shape" && !shape.wordArt)))
      continue;
    context.dropped("effect." + effect,
                    effectName(effect) + " effect was removed (Brisle has no equivalent).",
                    target.pageIndex);
  }
  if (shape.type == "text") return mapTextShape(context, shape, target);
  if (shape.type == "picture") return mapPicture(context, shape, target);
  // Must be tested before the plain shape, since both have the type "shape" and differ only in
  // having WordArt.
  if (shape.type == "shape" && shape.wordArt) return mapWordArt(context, shape, target);
  if (shape.type == "shape") return mapPlainShape(context, shape, target);
  if (shape.type == "group") return mapGroup(context, shape, target, depth);
  if (shape.type == "table") return mapTable(context, shape, target);
  if (shape.type == "borderArt") return mapBorderArt(context, shape, target);
  context.dropped("shape.unknown", "An object of an unknown kind was skipped.", target.pageIndex);
  return {};
}

// The items are appended after a shape has been mapped completely, so a shape that throws adds
// none of them, is reported with the error's text, and the rest of the list goes on.
void mapShapes(MapContext& context, const std::vector<PubShape>& shapes, const Target& target,
               std::vector<Value>& items) {
  for (const PubShape& shape : shapes) {
    try {
      std::vector<Value> mapped = mapShape(context, shape, target);
      items.insert(items.end(), mapped.begin(), mapped.end());
    } catch (const std::exception& error) {
      context.dropped("shape.error",
                      std::string("An object could not be imported (") + error.what() + ").",
                      target.pageIndex);
    }
  }
}

}  // namespace brisle::import::pubmap
