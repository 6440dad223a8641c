/*
 * Folds the character property layers of a run into one model object. runPropertyLayer indexes an
 * element by the names the reader knows; runProps settles the direction over all layers, then lets
 * one LayerReader apply them in order to the same props, and at the end strips values that came
 * out at their defaults. Each layer sees what the earlier ones left in the props, so the order of
 * the layers, and of some steps within a layer, affects the result.
 */
#include "docx/run_properties.h"

#include <cmath>
#include <initializer_list>
#include <string>

#include "docx/wordml.h"

namespace brisle::import::docx {
namespace {

// Word's own limit for "w:sz", in half-points.
constexpr long MAX_HALF_POINTS = 3276;

// Names that are not listed here are dropped when a layer is indexed, so a property that
// LayerReader or isRightToLeftRun is to read must be added here too.
constexpr std::string_view RUN_PROPERTY_NAMES[] = {
    "w:b",    "w:bCs",       "w:i",     "w:iCs",       "w:u",   "w:strike", "w:dstrike",
    "w:sz",   "w:szCs",      "w:color", "w:highlight", "w:shd", "w:rFonts", "w:vertAlign",
    "w:caps", "w:smallCaps", "w:lang",  "w:spacing",   "w:rtl"};

// Presence decides, not the value: the second name is looked up only when the first is absent.
const MarkupNode* firstChild(const PropertyElement& rPr, std::string_view first,
                             std::string_view second) {
  if (const MarkupNode* found = rPr.child(first)) return found;
  return rPr.child(second);
}

// The first of the named attributes that has a value.
const std::string* firstAttr(const MarkupNode& element,
                             std::initializer_list<std::string_view> names) {
  // An empty attribute counts as missing, so the search moves on to the next name; the order of
  // the list is the order of preference.
  for (const std::string_view name : names) {
    const std::string* value = element.attr(name);
    if (value && !value->empty()) return value;
  }
  return nullptr;
}

// Gives nothing for a missing value or for text that does not parse to an RGBA color; callers then
// set nothing.
std::optional<CssRgba> readColor(const std::string* text) {
  if (!text) return std::nullopt;
  const CssColor color = parseCssColor(*text);
  if (const auto* rgba = std::get_if<CssRgba>(&color)) return *rgba;
  return std::nullopt;
}

// Applies layers one at a time to props owned by the caller, which must outlive the reader. The
// choice between the normal and the complex-script variants is fixed at construction and holds for
// all layers.
class LayerReader {
 public:
  LayerReader(model::Value& props, bool complexScript)
      : props_(props), complexScript_(complexScript) {}

  void apply(const PropertyElement& rPr) {
    const MarkupNode* bold = complexScript_ ? firstChild(rPr, "w:b", "w:bCs") : rPr.child("w:b");
    // An explicit "off" is stored as 400 instead of being skipped, so that it cancels bold from an
    // earlier layer; runProps removes the 400 at the end. Italic, underline, strikethrough and
    // position work the same way.
    if (bold) set("fontWeight", isOn(*bold) ? 700 : 400);
    const MarkupNode* italic = complexScript_ ? firstChild(rPr, "w:i", "w:iCs") : rPr.child("w:i");
    if (italic) set("fontStyle", isOn(*italic) ? "italic" : "normal");
    if (const MarkupNode* underline = rPr.child("w:u")) {
      // "w:u" without a value counts as underlined, and every line style other than "none" becomes
      // the same plain true.
      const std::string* value = wordValue(*underline);
      set("underline", !value || *value != "none");
    }
    if (const MarkupNode* strike = firstChild(rPr, "w:strike", "w:dstrike"))
      set("strikethrough", isOn(*strike));
    // Must stay ahead of readSpacing, which divides by the "fontSize" this may have just set.
    readSize(rPr);
    if (const auto color = readColor(childValue(rPr, "w:color"))) {
      set("color", cssColorToValue(*color));
    }
    readHighlight(rPr);
    readFonts(rPr);
    if (const std::string* align = childValue(rPr, "w:vertAlign")) {
      if (*align == "superscript") set("position", "superscript");
      if (*align == "subscript") set("position", "subscript");
      if (*align == "baseline") set("position", "normal");
    }
    readCaps(rPr);
    readLanguage(rPr);
    readSpacing(rPr);
  }

 private:
  void set(std::string_view name, model::Value value) {
    props_ = props_.with(name, std::move(value));
  }

  void readSize(const PropertyElement& rPr) {
    const std::string* text = complexScript_ ? childValue(rPr, "w:szCs") : childValue(rPr, "w:sz");
    if (!text) return;
    const std::optional<long> halfPoints = parseSmallInteger(*text);
    // "24" gives 12 points and the limit of 3276 gives 1638. A size that is out of range or not a
    // number leaves the size from earlier layers in place.
    if (halfPoints && *halfPoints >= 1 && *halfPoints <= MAX_HALF_POINTS)
      set("fontSize", static_cast<double>(*halfPoints) / 2);
  }

  void readHighlight(const PropertyElement& rPr) {
    const std::string* name = childValue(rPr, "w:highlight");
    if (name && *name != "none") {
      if (const auto color = readColor(name)) set("highlight", cssColorToValue(*color));
    }
    if (props_.has("highlight")) return;
    const MarkupNode* shading = rPr.child("w:shd");
    if (!shading) return;
    const std::string* fill = shading->attr("w:fill");
    if (!fill || *fill == "auto") return;
    const auto color = readColor(fill);
    // A fill with red, green and blue all at 1 is plain white and does not become a highlight.
    if (color && !(color->r == 1 && color->g == 1 && color->b == 1))
      set("highlight", cssColorToValue(*color));
  }

  void readFonts(const PropertyElement& rPr) {
    const MarkupNode* fonts = rPr.child("w:rFonts");
    if (!fonts) return;
    // For a left-to-right run "w:cs" is used only when "w:ascii" and "w:hAnsi" are both missing or
    // empty.
    const std::string* family = complexScript_ ? firstAttr(*fonts, {"w:cs", "w:ascii"})
                                               : firstAttr(*fonts, {"w:ascii", "w:hAnsi", "w:cs"});
    if (family) set("fontFamily", *family);
  }

  void readCaps(const PropertyElement& rPr) {
    if (const MarkupNode* caps = rPr.child("w:caps")) {
      if (isOn(*caps)) {
        set("caps", "allCaps");
      } else if (props_["caps"].asStringView() == "allCaps") {
        // Switching caps off removes only "allCaps"; a "smallCaps" from an earlier layer shares
        // the same key and has to survive. The branch for "w:smallCaps" mirrors this.
        props_ = props_.without("caps");
      }
    }
    // Read after "w:caps", so a layer that switches both on ends as "smallCaps".
    if (const MarkupNode* smallCaps = rPr.child("w:smallCaps")) {
      if (isOn(*smallCaps)) {
        set("caps", "smallCaps");
      } else if (props_["caps"].asStringView() == "smallCaps") {
        props_ = props_.without("caps");
      }
    }
  }

  void readLanguage(const PropertyElement& rPr) {
    const MarkupNode* lang = rPr.child("w:lang");
    if (!lang) return;
    const std::string* tag = complexScript_ ? firstAttr(*lang, {"w:bidi", "w:val"})
                                            : firstAttr(*lang, {"w:val", "w:eastAsia"});
    if (tag) set("lang", *tag);
  }

  // "w:spacing" is in twentieths of a point; tracking is in thousandths of
  // an em, so it needs the size the run is set in.
  void readSpacing(const PropertyElement& rPr) {
    const std::string* text = childValue(rPr, "w:spacing");
    if (!text) return;
    const std::optional<long> twips = parseSmallInteger(*text);
    // The fallback of 0 means no layer has given a size yet, and the tracking is then left alone.
    // With a size of 10, a spacing of "20" is 1 point and gives 1 / 10 * 1000 = 100.
    const double size = props_["fontSize"].asNumber(0);
    if (!twips || *twips == 0 || size <= 0) return;
    set("tracking", std::round(static_cast<double>(*twips) / 20 / size * 1000));
  }

  model::Value& props_;
  bool complexScript_;
};

}  // namespace

// The result points into the children of rPr, so that tree must outlive it.
PropertyElement runPropertyLayer(const MarkupNode& rPr) {
  return PropertyElement(rPr, RUN_PROPERTY_NAMES);
}

// The last layer that contains "w:rtl" decides, so a later "off" cancels an earlier "on"; null
// layers are skipped.
bool isRightToLeftRun(const PropertyLayers& layers) {
  bool rightToLeft = false;
  for (const PropertyElement* layer : layers) {
    if (!layer) continue;
    if (const MarkupNode* rtl = layer->child("w:rtl")) rightToLeft = isOn(*rtl);
  }
  return rightToLeft;
}

model::Value runProps(const PropertyLayers& layers) {
  model::Value props = model::Value::object();
  // The direction has to be known before the first layer is applied, because "w:rtl" in the last
  // layer also selects which variants are read from the first.
  LayerReader reader(props, isRightToLeftRun(layers));
  for (const PropertyElement* layer : layers) {
    if (layer) reader.apply(*layer);
  }
  if (props["fontWeight"].asNumber(0) == 400) props = props.without("fontWeight");
  if (props["fontStyle"].asStringView() == "normal") props = props.without("fontStyle");
  if (props["position"].asStringView() == "normal") props = props.without("position");
  // The test for a bool tells an explicit false from a property that no layer set.
  if (props["underline"].isBool() && !props["underline"].isTrue())
    props = props.without("underline");
  if (props["strikethrough"].isBool() && !props["strikethrough"].isTrue())
    props = props.without("strikethrough");
  return props;
}

}  // namespace brisle::import::docx
