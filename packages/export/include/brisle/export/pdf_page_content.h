#pragma once

// Page scenes as PDF content. One PdfRenderer serves a whole export: it
// walks the scene of each page and writes content-stream operators, and it
// owns everything the pages share (the font and picture embedders, the
// graphics states, the registration colour space and the running numbers
// of resource names), so a font, a picture or a graphics state is one
// object however many pages use it.
//
// The scene is in page space (points, y downwards); the page matrix
// `toPdf` flips it into PDF space, and the text matrix flips glyphs back
// upright. Opacity is carried down the scene as an accumulated alpha and
// written as constant-alpha graphics states. A group with partial opacity
// becomes a transparency group only when it holds more than one painting
// operation: a single operation drawn with the combined alpha looks the
// same and is much cheaper for viewers. Gradient stops with alpha become a
// luminosity soft mask painted from a grey copy of the gradient.
//
// Pages come in two forms. A single page is drawn straight into its page's
// content stream and its links become annotations at once. For spread
// layouts each page is drawn once into a form XObject (`pageForm`) that the
// sheets place by reference; its links are collected with the form and
// written for every placement (`writeLinks`).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/export/content_stream.h"
#include "brisle/export/font_embedding.h"
#include "brisle/export/image_embedding.h"
#include "brisle/export/pdf_export_options.h"
#include "brisle/export/pdf_resources.h"
#include "brisle/export/pdf_writer.h"
#include "brisle/model/asset_store.h"
#include "brisle/model/geometry.h"
#include "brisle/model/value.h"
#include "brisle/render/page_scene.h"
#include "brisle/render/scene_nodes.h"
#include "brisle/typeset/fonts/font_registry.h"
#include "brisle/typeset/layout/document_layout.h"
#include "brisle/typeset/lines/line_layout.h"

namespace brisle::exporter {

// Gap between the bleed edge and a crop mark, the mark's length, the media
// left around the marks and their line width, in points.
inline constexpr double CROP_MARK_OFFSET = 3;
inline constexpr double CROP_MARK_LENGTH = 18;
inline constexpr double MARK_MARGIN = 6;
inline constexpr double MARK_LINE_WIDTH = 0.25;

// Half the side of the bounding box of forms whose extent is their
// content's: large enough never to clip anything on a page.
inline constexpr double UNBOUNDED_FORM_EXTENT = 100000;

// A link found while drawing: the node, the scene matrix in force and
// whether it came from the facing page.
struct LinkRequest {
  model::Matrix ctm;
  render::LinkNode node;
  bool partner = false;
};

// A page drawn once as a form XObject, for placing on sheets.
struct PageForm {
  PdfRef ref;
  std::string name;  // "Pg" and the 1-based page number
  render::PageScene scene;
  model::Rect clip;  // the visible rectangle, in page space
  std::vector<LinkRequest> links;
};

// The page boxes of a page object, [x0 y0 x1 y1] in PDF space.
struct PdfPageBoxes {
  model::Rect media;
  model::Rect trim;
  model::Rect bleed;
};

// What is passed down the scene while it is drawn.
struct DrawState {
  ContentStream* out = nullptr;
  PdfResources* res = nullptr;
  model::Matrix ctm;     // from the page to the current node, for links
  double alpha = 1;      // accumulated opacity
  bool partner = false;  // inside the facing page's items
};

class PdfRenderer {
 public:
  PdfRenderer(PdfWriter& writer, PdfRef pageTree, const model::Value& doc,
              const typeset::DocumentLayout* layout, const typeset::HbFontRegistry& fonts,
              const model::AssetStore& assets, const PdfExportOptions& options);

  PdfWriter& writer() { return w_; }
  const model::Value& doc() const { return doc_; }
  const PdfExportOptions& options() const { return opts_; }
  std::size_t pageCount() const;

  // The page's scene with the asset bytes as the available assets, in the
  // publication's spread mode.
  render::PageScene scene(std::size_t pageIndex) const;

  // One PDF page showing one publication page, with its boxes, crop marks
  // and link annotations.
  void writeSinglePage(std::size_t pageIndex);

  // The page's form with `bleedAllowance` of bleed shown around the page,
  // made on first use and reused afterwards.
  PageForm& pageForm(std::size_t pageIndex, double bleedAllowance);

  // Link annotations for `links`, mapped by `toPdf` · the link's scene
  // matrix; a link from the facing page is dropped unless it overlaps
  // `visible` (page space), when given.
  void writeLinks(const std::vector<LinkRequest>& links, const model::Matrix& toPdf,
                  const std::optional<model::Rect>& visible, PdfArray& annots);

  // Names the registration colour space `CSReg` in `res`, creating it on
  // first use.
  void useRegistrationColorSpace(PdfResources& res);

  // A page object under the page tree; `annots` is left out when empty.
  PdfRef writePage(const PdfPageBoxes& boxes, const ContentStream& content, const PdfResources& res,
                   const PdfArray& annots);
  const PdfArray& pageRefs() const { return kids_; }

  void drawNodes(const render::SceneNodes& nodes, DrawState& state);

  // Writes the fonts; call after the last page.
  void finishFonts() { fontEmbedder_.finish(); }
  // Font warnings, then picture warnings.
  std::vector<std::string> warnings() const;

 private:
  void drawNode(const render::SceneNode& node, DrawState& state);
  void drawGroup(const render::GroupNode& group, DrawState& state);
  void drawTransparencyGroup(const render::GroupNode& group, double opacity, DrawState& state);
  void drawPath(const render::PathNode& path, DrawState& state);
  void drawGradientFill(const render::PathNode& path, const render::Paint& paint, DrawState& state);
  void drawImage(const render::ImageNode& image, DrawState& state);
  void drawGlyphs(const render::GlyphsNode& glyphs, DrawState& state);
  void addLink(const render::LinkNode& link, const DrawState& state);
  void drawCropMarks(ContentStream& out, PdfResources& res, const render::PageScene& scene,
                     const model::Matrix& toPdf);

  // The cached graphics state with these alphas, named in `res`.
  std::string extGState(double fillAlpha, double strokeAlpha, PdfResources& res);
  PdfRef shadingObject(const render::Paint& paint, bool alphaOnly);
  std::string nextName(std::string_view prefix);

  struct LinkTarget {
    model::Matrix toPdf;
    std::optional<model::Rect> visible;
    PdfArray* annots = nullptr;
  };

  PdfWriter& w_;
  PdfRef pageTree_;
  const model::Value& doc_;
  const typeset::DocumentLayout* layout_;
  const typeset::HbFontRegistry& fonts_;
  const model::AssetStore& assets_;
  const PdfExportOptions& opts_;
  FontEmbedder fontEmbedder_;
  ImageEmbedder images_;
  std::map<std::string, std::string, std::less<>> fontNames_;
  std::map<std::string, std::pair<std::string, PdfRef>, std::less<>> gsCache_;
  std::map<int, std::string> imageNames_;
  std::map<std::string, int, std::less<>> counter_;
  std::optional<PdfRef> registration_;
  std::optional<PdfRef> defaultRgb_;      // the sRGB profile of a PDF/X file with a CMYK intent
  std::optional<LinkTarget> linkTarget_;  // drawing a single page
  std::vector<LinkRequest>* links_ = nullptr;  // drawing a page form
  std::map<std::pair<std::size_t, double>, PageForm> forms_;
  PdfArray kids_;
};

// The text each glyph of a run stands for, for the ToUnicode map, and
// whether the run needs its text as an ActualText span because the glyphs
// alone cannot give it back in order.
struct GlyphTexts {
  std::vector<std::string> texts;  // one per glyph, UTF-8, possibly empty
  bool marked = false;
};

// `fontText` gives the character a glyph id stands for in the face's own
// character map, or nothing.
using GlyphFontText = std::function<std::string(std::uint32_t glyphId)>;
GlyphTexts mapGlyphTexts(const typeset::GlyphRun& run, const GlyphFontText& fontText);

// The run's text as an ActualText string: "<FEFF" and every UTF-16 code
// unit as four uppercase hexadecimal digits, then ">".
std::string actualTextString(std::string_view utf8Text);

}  // namespace brisle::exporter
