#pragma once

// The plumbing between a publication in memory and the files the CLI
// writes: the fonts it is laid out with, and one writer per output kind,
// chosen by the output's extension.

#include <cstddef>
#include <optional>
#include <string>

#include "brisle/model/asset_store.h"
#include "brisle/model/value.h"
#include "brisle/typeset/fonts/font_registry.h"
#include "brisle/typeset/layout/document_layout.h"

namespace brisle::cli {

enum class OutputKind { Publication, Pdf, Svg, Png };

// By the extension, in any case: .bdtp, .pdf, .svg or .png; nothing for
// anything else.
std::optional<OutputKind> outputKindOf(const std::string& path);

// The built-in fonts, then the fonts the publication embeds as assets, so
// that text set in them is laid out, drawn and embedded as it was made. A
// damaged font asset leaves its text to the substitutes.
void registerPublicationFonts(typeset::HbFontRegistry& fonts, const model::Value& doc,
                              const model::AssetStore& assets);

struct OutputOptions {
  std::size_t page = 0;  // the page drawn into an SVG or PNG, from 0
  std::optional<double> dpi;
};

// The file's bytes: the container, the whole publication as PDF, or one
// page as SVG or PNG. `layout` must be the layout of `doc` with `fonts`
// (unused for the container). Exporter errors propagate.
model::Bytes publicationOutput(OutputKind kind, const model::Value& doc,
                               const model::AssetStore& assets,
                               const typeset::DocumentLayout& layout,
                               const typeset::HbFontRegistry& fonts, const OutputOptions& options);

}  // namespace brisle::cli
