/*
 * Measures drawables and turns them into document items: paths into shapes, images into picture
 * frames with assets, texts into frames with stories. importSvg first asks drawableBounds for each
 * box and uses their union as the origin of an OutputTransform; buildItems then sends every
 * drawable through that transform. Text boxes come from the same estimate in both steps, so
 * measured and placed sizes agree. The outcome in conversion.items is a single item, either the
 * lone one or a group around all.
 */
#include "svg/svg_items.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "brisle/import/svg/svg_geometry.h"
#include "brisle/model/factories.h"
#include "brisle/model/ids.h"
#include "brisle/model/schema.h"

namespace brisle::import::svg {
namespace {

using model::Rect;
using model::Value;

// Keeps three decimals: 1.23456 becomes 1.235. A value like -0.0002 rounds to minus zero, which
// equals 0 and is replaced by it.
double round3(double value) {
  const double rounded = std::round(value * 1000) / 1000;
  return rounded == 0 ? 0 : rounded;  // no negative zero
}

Rect rounded(const Rect& r) {
  return {round3(r.x), round3(r.y), round3(r.width), round3(r.height)};
}

bool isFinite(const Rect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) &&
         std::isfinite(r.height);
}

std::size_t codePoints(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    // In UTF-8, bytes of the form 10xxxxxx continue a character, so counting the others counts
    // code points: "é" has two bytes and counts as one.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// No font is at hand, so the box is estimated from the longest line and the number of lines.
// "Hello" at size 10 and weight 400 gives a width of max(10, 5 * 10 * 0.56) + 5 = 33 and a height
// of 12 + 3 = 15.
Rect estimatedTextBox(const TextDrawable& text) {
  std::size_t lines = 0;
  std::size_t longest = 0;
  std::size_t start = 0;
  // The comparison includes the end of the text, so an empty text counts as one line and "a\n" as
  // two. Stepping to end + 1 passes the size after the last line and ends the loop.
  while (start <= text.text.size()) {
    const std::size_t end = std::min(text.text.find('\n', start), text.text.size());
    longest = std::max(longest, codePoints(std::string_view(text.text).substr(start, end - start)));
    ++lines;
    start = end + 1;
  }
  const double size = text.fontSize;
  const double advance = text.weight >= 600 ? 0.62 : 0.56;
  const double width = std::max(size, static_cast<double>(longest) * size * advance) + 0.5 * size;
  const double height = 1.2 * size * static_cast<double>(lines) + 0.3 * size;
  double x = text.x;
  // text.x is the anchor point, so for "end" the box lies to its left and for "middle" it
  // straddles it.
  if (text.anchor == "end") x -= width;
  if (text.anchor == "middle") x -= width / 2;
  // text.y is the baseline, so the box has to start above it, here by 0.95 of the font size.
  return {x, text.y - 0.95 * size, width, height};
}

// Moves the drawing's origin to the output corner and scales around it. With origin 10, k 2 and
// corner 5, x = 40 maps to 65. Sizes are just scaled.
Rect mapped(const Rect& r, const OutputTransform& out) {
  return {(r.x - out.origin.x) * out.k + out.corner.x, (r.y - out.origin.y) * out.k + out.corner.y,
          r.width * out.k, r.height * out.k};
}

// Writes each command as a flat list, the operator followed by x and y pairs. Subtracting dx and
// dy makes the points relative to the shape's own box.
Value commandsValue(const model::PathCommands& commands, double dx, double dy) {
  std::vector<Value> list;
  list.reserve(commands.size());
  for (const model::PathCommand& command : commands) {
    std::vector<Value> entry{Value(model::pathOperator(command.op))};
    // The operator decides how many entries of points are meaningful; the others must not be
    // written out.
    const int count = model::pathOperandCount(command.op);
    for (int i = 0; i < count; ++i) {
      const model::Point& p = command.points[static_cast<std::size_t>(i)];
      entry.emplace_back(round3(p.x - dx));
      entry.emplace_back(round3(p.y - dy));
    }
    list.push_back(Value::array(std::move(entry)));
  }
  return Value::array(std::move(list));
}

Value shapeItem(const PathDrawable& path, const OutputTransform& out) {
  // The same mapping as mapped(), written as a matrix: x * k + (corner - origin * k). A change to
  // one has to be made in the other, or shapes drift away from pictures and text.
  const model::Matrix matrix{
      out.k, 0, 0, out.k, out.corner.x - out.origin.x * out.k, out.corner.y - out.origin.y * out.k};
  const model::PathCommands placed = transformPath(path.commands, matrix);
  // The box is rounded before it is used, so the item's position, its viewBox and the offset taken
  // from the commands rest on the same numbers.
  const Rect box = rounded(pathBounds(placed).value_or(Rect{}));
  const Value geometry =
      Value::object({{"kind", "path"},
                     {"viewBox", Value::object({{"width", box.width}, {"height", box.height}})},
                     {"commands", commandsValue(placed, box.x, box.y)},
                     {"fillRule", path.fillRule}});
  // Dash lengths scale by k like the stroke width, which keeps the pattern in proportion to the
  // line.
  std::vector<Value> dash;
  dash.reserve(path.dash.size());
  for (double value : path.dash)
    dash.emplace_back(round3(value * out.k));
  const Value stroke = Value::object({{"color", path.strokeColor},
                                      {"width", round3(path.strokeWidth * out.k)},
                                      {"dash", Value::array(std::move(dash))},
                                      {"join", path.join},
                                      {"cap", path.cap}});
  model::ObjectBuilder shape(model::createShape(box, geometry));
  shape.set("name", path.name)
      .set("fill", path.fill)
      .set("stroke", stroke)
      .set("opacity", round3(path.opacity));
  return std::move(shape).build();
}

Value textStory(const TextDrawable& text, const OutputTransform& out) {
  Value story = model::createStory(text.text);
  // Line spacing of 1.2 and no space around paragraphs match the assumptions of estimatedTextBox;
  // changing them here alone would make its height wrong.
  std::vector<model::Member> paragraphProps = {
      {"align", text.anchor == "middle" ? "center"
                : text.anchor == "end"  ? "end"
                                        : "start"},
      {"spaceAfter", 0},
      {"spaceBefore", 0},
      {"lineSpacing", Value::object({{"mode", "multiple"}, {"value", 1.2}})}};
  if (text.rtl) paragraphProps.push_back({"direction", "rtl"});
  // The size is scaled by k like the geometry. The other properties are written just when they
  // differ from plain text, for example a weight other than 400.
  std::vector<model::Member> runProps = {{"fontSize", round3(text.fontSize * out.k)}};
  if (!text.family.empty()) runProps.push_back({"fontFamily", text.family});
  if (text.weight != 400) runProps.push_back({"fontWeight", text.weight});
  if (text.italic) runProps.push_back({"fontStyle", "italic"});
  if (text.underline) runProps.push_back({"underline", true});
  if (!text.color.isNull()) runProps.push_back({"color", text.color});
  if (!text.lang.empty()) runProps.push_back({"lang", text.lang});
  const Value paragraphPropsValue = Value::object(paragraphProps);
  const Value runPropsValue = Value::object(runProps);
  std::vector<Value> paragraphs;
  // A text drawable has one style, so all runs of all paragraphs get the same properties. Values
  // are immutable, which is why the lists are rebuilt from the inside out.
  for (const Value& paragraph : story["paragraphs"].elements()) {
    std::vector<Value> runs;
    for (const Value& run : paragraph["runs"].elements())
      runs.push_back(run.with("props", runPropsValue));
    paragraphs.push_back(
        paragraph.with("props", paragraphPropsValue).with("runs", Value::array(std::move(runs))));
  }
  return story.with("paragraphs", Value::array(std::move(paragraphs)));
}

}  // namespace

// Gives the box in drawing units, before any output transform. Nothing is returned for a path
// without bounds or for a box with a NaN or infinite number, and importSvg leaves such drawables
// out.
std::optional<Rect> drawableBounds(const Drawable& drawable) {
  std::optional<Rect> bounds;
  if (const auto* path = std::get_if<PathDrawable>(&drawable)) bounds = pathBounds(path->commands);
  if (const auto* image = std::get_if<ImageDrawable>(&drawable)) bounds = image->box;
  if (const auto* text = std::get_if<TextDrawable>(&drawable)) bounds = estimatedTextBox(*text);
  if (bounds && !isFinite(*bounds)) return std::nullopt;
  return bounds;
}

void buildItems(const std::vector<Drawable>& drawables, const OutputTransform& output,
                const std::string& name, SvgConversion& conversion) {
  std::vector<Value> items;
  std::unordered_map<const MarkupNode*, std::string> assetOfImage;
  for (const Drawable& drawable : drawables) {
    if (const auto* path = std::get_if<PathDrawable>(&drawable)) {
      items.push_back(shapeItem(*path, output));
    } else if (const auto* image = std::get_if<ImageDrawable>(&drawable)) {
      // Copies of one <image> drawn by <use> show one asset.
      std::string& assetId = assetOfImage[image->source];
      // The map lookup creates an empty id for an <image> met for the first time, so empty means
      // that its asset is still to be made.
      if (assetId.empty()) {
        assetId = model::newId("asset");
        conversion.assets.push_back(
            {Value::object({{"id", assetId},
                            {"kind", "image"},
                            {"mime", image->mime},
                            {"name", image->name},
                            {"pixelWidth", image->pixelWidth},
                            {"pixelHeight", image->pixelHeight},
                            {"byteLength", image->bytes ? image->bytes->size() : 0}}),
             image->bytes});
      }
      model::ObjectBuilder frame(
          model::createPictureFrame(rounded(mapped(image->box, output)), assetId));
      frame.set("name", image->name)
          .set("opacity", round3(image->opacity))
          .set("wrap", model::wrapRecord("none", 0));
      items.push_back(std::move(frame).build());
    } else if (const auto* text = std::get_if<TextDrawable>(&drawable)) {
      // Story and frame point at each other. The story comes first because the frame needs its id,
      // and frameIds is filled in once the frame exists.
      const Value story = textStory(*text, output);
      model::ObjectBuilder builder(model::createTextFrame(
          rounded(mapped(estimatedTextBox(*text), output)), story["id"].asStringView()));
      builder.set("name", text->name)
          .set("insets", Value::object({{"top", 0}, {"right", 0}, {"bottom", 0}, {"left", 0}}))
          .set("opacity", round3(text->opacity))
          // The box is an estimate from the character count; a line of the
          // real font at 1.2 line spacing is usually taller than it, and a
          // frame too short for its first line shows no text at all.
          .set("autoFit", "grow");
      const Value frame = std::move(builder).build();
      conversion.stories.push_back(story.with("frameIds", Value::array({frame["id"]})));
      items.push_back(frame);
    }
  }
  // A lone item is delivered without a group and keeps its own name unless the caller gave one. An
  // empty list would fall through to the group, so callers must pass at least one drawable, as
  // importSvg does.
  if (items.size() == 1) {
    conversion.items.push_back(name.empty() ? items.front() : items.front().with("name", name));
    return;
  }
  std::vector<Rect> boxes;
  boxes.reserve(items.size());
  for (const Value& item : items)
    boxes.push_back(model::itemBox(item));
  // Taken from the finished, rounded item boxes, so the group encloses its children as they are
  // stored. The children keep their coordinates, which offsetItem relies on when it moves a group.
  const Rect bounds = model::unionBounds(boxes);
  conversion.items.push_back(model::createGroup(Value::array(std::move(items)), bounds)
                                 .with("name", name.empty() ? std::string("SVG") : name));
}

}  // namespace brisle::import::svg
