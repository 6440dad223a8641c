// The SVG document of one page.

#include <algorithm>

#include "brisle/export/export_svg.h"
#include "svg_scene_writer.h"

namespace brisle::exporter {

SvgExportOptions svgExportOptionsFromValue(const model::Value& options) {
  SvgExportOptions result;
  result.includeBleed = options["includeBleed"].isTrue();
  if (options["width"].isNumber()) result.width = options["width"].asNumber();
  if (options["height"].isNumber()) result.height = options["height"].asNumber();
  const model::Value& background = options["background"];
  // The background is on unless the option is explicitly false, whereas includeBleed and
  // placeholders are off unless explicitly true.
  result.background = !(background.isBool() && !background.asBool());
  result.placeholders = options["placeholders"].isTrue();
  return result;
}

// Writes the body before the document head, because the writer discovers the definitions while it
// goes through the nodes, and they have to stand in front of the elements that use them.
std::string exportSvg(const model::Value& doc, const typeset::DocumentLayout* layout,
                      const typeset::HbFontRegistry& fonts, const model::AssetStore& assets,
                      std::size_t pageIndex, const SvgExportOptions& options) {
  render::PageSceneOptions sceneOptions;
  sceneOptions.availableAssets = &assets;
  const render::PageScene scene = render::buildPageScene(doc, layout, pageIndex, sceneOptions);

  // A negative bleed counts as none. A page 100 wide with a bleed of 3 gives a view box that
  // starts at -3 and is 106 wide.
  const double bleed = options.includeBleed ? std::max(0.0, scene.bleed) : 0;
  const double totalWidth = scene.width + 2 * bleed;
  const double totalHeight = scene.height + 2 * bleed;

  SvgSceneWriter writer(fonts, assets, options.placeholders);
  std::string body;
  writer.writeNodes(scene.nodes, body);

  // On the spine side of a facing page the bleed belongs to the facing
  // page, so it is cut away even though the view box includes it.
  if (scene.spine && bleed > 0) {
    // The clip is limited to the view box on both sides. Its definition has to be added before
    // definitions() is read below.
    const double left = std::max(scene.clip.x, -bleed);
    const double right = std::min(scene.clip.x + scene.clip.width, scene.width + bleed);
    const std::string id = writer.nextId("page");
    writer.addDefinition("<clipPath id=\"" + id + "\"><rect x=\"" + svgNumber(left) + "\" y=\"" +
                         svgNumber(-bleed) + "\" width=\"" + svgNumber(right - left) +
                         "\" height=\"" + svgNumber(totalHeight) + "\"/></clipPath>");
    body = "<g clip-path=\"url(#" + id + ")\">" + body + "</g>";
  }

  const std::string viewBox = svgNumber(-bleed) + " " + svgNumber(-bleed) + " " +
                              svgNumber(totalWidth) + " " + svgNumber(totalHeight);
  std::string out =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"";
  // A requested size changes how large the drawing is shown, not its coordinates, since the view
  // box keeps the page's own units. Each side falls back to its natural size separately.
  out += " width=\"" + svgNumber(options.width.value_or(totalWidth)) + "\" height=\"" +
         svgNumber(options.height.value_or(totalHeight)) + "\" viewBox=\"" + viewBox + "\">\n";
  const std::string& title = doc["meta"]["title"].asString();
  if (!title.empty()) out += "<title>" + escapeSvgText(title) + "</title>\n";
  if (!writer.definitions().empty()) out += "<defs>" + writer.definitions() + "</defs>\n";
  // This lies outside the clipped group, so the white also covers the strip of bleed cut away at
  // the spine.
  if (options.background) {
    out += "<rect x=\"" + svgNumber(-bleed) + "\" y=\"" + svgNumber(-bleed) + "\" width=\"" +
           svgNumber(totalWidth) + "\" height=\"" + svgNumber(totalHeight) +
           "\" fill=\"#ffffff\"/>\n";
  }
  out += body;
  out += "\n</svg>\n";
  return out;
}

}  // namespace brisle::exporter
