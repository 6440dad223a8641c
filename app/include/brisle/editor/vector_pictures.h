#pragma once

// SVG pictures drawn as vectors: the expander the page scene asks for SVG
// assets (Publisher clip art arrives as metafiles converted to SVG). It
// converts the drawing with the SVG importer into items, lays out their
// text over the font registry the publication is laid out with, and builds
// their scene nodes in the drawing's own space, its canvas in points.
// Bitmaps inside the drawing travel with their nodes; the glyph runs name
// fonts of that registry, which the page is drawn and exported with. The
// text has an engine of its own: laying out a drawing's frames through the
// publication's engine would sweep the publication's cached lines.

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "brisle/model/asset_store.h"
#include "brisle/render/vector_pictures.h"

namespace brisle::typeset {
class HbFontRegistry;
class TypesetEngine;
}  // namespace brisle::typeset

namespace brisle::editor {

// The drawing of one SVG asset; nothing when it holds nothing drawable.
// Without an engine the text of the drawing is left out.
std::optional<render::VectorPicture> svgVectorPicture(std::string_view assetId,
                                                      const model::Bytes& bytes,
                                                      typeset::TypesetEngine* engine);

// Registers the expander for every page scene. Text is laid out over
// `fonts` while `fontsAlive` has not expired (whatever owns it must not
// outlive the registry); without fonts, or after that, it is left out. The
// returned action removes the expander while it is still the registered one.
std::function<void()> drawVectorPictures(const typeset::HbFontRegistry* fonts,
                                         std::weak_ptr<const void> fontsAlive);

// The same for the life of one object, over fonts that outlive it.
class VectorPictureScope {
 public:
  explicit VectorPictureScope(const typeset::HbFontRegistry& fonts);
  ~VectorPictureScope();
  VectorPictureScope(const VectorPictureScope&) = delete;
  VectorPictureScope& operator=(const VectorPictureScope&) = delete;

 private:
  std::shared_ptr<const int> alive_;
  std::function<void()> remove_;
};

}  // namespace brisle::editor
