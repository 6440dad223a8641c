#pragma once

// How HTML elements and CSS declarations change the format of runs:
// element defaults (b, i, code, font, ...) and the character declarations
// (font-weight, font-size, color, text-decoration, ...).

#include <optional>
#include <string_view>

#include "brisle/import/markup.h"
#include "html/css_rules.h"
#include "text/paragraph_builder.h"

namespace brisle::import {

// The first family of a font-family list, with CSS's generic names mapped
// onto the built-in fonts.
std::string fontFamilyFromCss(std::string_view list);

// A CSS font-size relative to `current` (pt), rounded to 2 decimals;
// nothing when zero or unreadable.
std::optional<double> fontSizeFromCss(std::string_view value, double current);

// The run format's font size, else the base size.
double currentFontSize(const RunFormat& format, double baseFontSize);

// The element's own formatting (b, em, code, font, a, ...).
RunFormat applyElementFormat(const MarkupNode& element, const RunFormat& format,
                             double baseFontSize);

// The character declarations, applied over `format`; `parent` is the format
// the element inherited.
RunFormat applyDeclarations(const MarkupNode& element, const Declarations& declarations,
                            const RunFormat& format, const RunFormat& parent, double baseFontSize);

}  // namespace brisle::import
