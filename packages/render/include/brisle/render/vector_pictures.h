#pragma once

// Vector pictures: SVG assets drawn as scene nodes instead of placeholders.
//
// Reading SVG belongs to the importers, which the renderer must not depend
// on, so the renderer only holds a seam: whoever links both (the editor,
// the command line) registers an expander that turns an asset's bytes into
// nodes in the picture's own space. The scene maps those into the picture
// frame's content rectangle and clips them like any picture, so the canvas,
// PNG, PDF and SVG export all show the same vectors.
//
// Expanding a large metafile-derived drawing costs far more than building
// the rest of a page, so expansions are cached by asset id and bytes object
// (the bytes are held, so their identity is never reused). The cache keeps
// a bounded number of entries and of path commands; a failed expansion is
// remembered too, so a broken drawing is read once, not on every repaint.
// Without an expander SVG pictures stay `svg` placeholders.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "brisle/model/asset_store.h"
#include "brisle/render/scene_nodes.h"

namespace brisle::render {

// A drawing in its own space: origin at its top-left corner, `width` ×
// `height` points being what the content rectangle of a frame shows.
struct VectorPicture {
  double width = 0;
  double height = 0;
  SceneNodes nodes;
};

// Nothing when the bytes hold no drawable picture.
using VectorPictureExpander = std::function<std::optional<VectorPicture>(
    std::string_view assetId, const model::Bytes& bytes)>;

// Replaces an earlier expander and forgets what it expanded. The returned
// action removes the expander again, but only while it is still the
// registered one.
std::function<void()> setVectorPictureExpander(VectorPictureExpander expander);

// Drops every cached expansion, for when what the expander draws with has
// changed (fonts loaded later set a drawing's text differently).
void forgetVectorPictures();

// The expansion of an asset's bytes; null without an expander or bytes,
// when the expander found nothing to draw, and for a picture nested in the
// expansion of another (a drawing that embeds itself stops there).
std::shared_ptr<const VectorPicture> vectorPicture(std::string_view assetId,
                                                   const model::SharedBytes& bytes);

// Cache bounds: entries, and path commands summed over all entries.
inline constexpr std::size_t MAX_CACHED_VECTOR_PICTURES = 64;
inline constexpr std::size_t MAX_CACHED_VECTOR_COMMANDS = 4'000'000;

}  // namespace brisle::render
