#pragma once

// <image> elements: only pictures embedded as data URIs are read; they keep
// their own format and are fitted into the element's box.

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "brisle/import/markup.h"
#include "brisle/model/geometry.h"
#include "svg/drawables.h"
#include "svg/svg_context.h"
#include "svg/svg_style.h"

namespace brisle::import::svg {

// The decoded data URIs of <image> elements, decoded once per element
// however often <use> draws it.
class EmbeddedPictures {
 public:
  struct Picture {
    model::SharedBytes bytes;
    std::string mime;
    std::uint32_t pixelWidth = 0;
    std::uint32_t pixelHeight = 0;
  };

  // The picture, or nothing after warning why there is none.
  const Picture* read(SvgContext& context, const MarkupNode& image);

 private:
  std::unordered_map<const MarkupNode*, std::optional<Picture>> pictures_;
  std::unordered_map<const MarkupNode*, std::string> problems_;
};

std::optional<ImageDrawable> imageDrawable(SvgContext& context, EmbeddedPictures& pictures,
                                           const MarkupNode& image, const model::Matrix& matrix,
                                           const ComputedStyle& style, double opacity);

}  // namespace brisle::import::svg
