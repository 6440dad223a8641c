#pragma once

// The plumbing between a publication in memory and the files the CLI
// writes: the fonts it is laid out with, and one writer per output kind,
// chosen by the output's extension.

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/editor/vector_pictures.h"
#include "brisle/model/asset_store.h"
#include "brisle/model/value.h"
#include "brisle/typeset/fonts/font_registry.h"
#include "brisle/typeset/layout/document_layout.h"
#include "brisle/typeset/layout/typeset_engine.h"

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

// What every command that draws pages sets up: the publication's fonts
// (as registerPublicationFonts), an engine over them, and its SVG pictures
// drawable while this lives.
class PublicationTypesetter {
 public:
  PublicationTypesetter(const model::Value& doc, const model::AssetStore& assets);
  PublicationTypesetter(const PublicationTypesetter&) = delete;
  PublicationTypesetter& operator=(const PublicationTypesetter&) = delete;

  const typeset::HbFontRegistry& fonts() const { return fonts_; }
  typeset::TypesetEngine& engine() { return engine_; }
  // Prepares `doc` (hyphenation patterns of its languages) and lays it out
  // for the last time (finalLayout).
  typeset::DocumentLayout layOut(const model::Value& doc);
  // Lays `doc` out for the last time (TypesetEngine::lastLayout): a
  // command exports what it laid out last, and no later pass would look
  // anything up, so the export need not carry a second copy of every line.
  typeset::DocumentLayout finalLayout(const model::Value& doc);

 private:
  typeset::HbFontRegistry fonts_;
  typeset::TypesetEngine engine_;
  editor::VectorPictureScope vectorPictures_;
};

// Whether page `page` (from 1) exists in `doc`; otherwise tells on `err`,
// as "brisle-cli COMMAND: the publication has N pages, no page P".
bool hasPage(std::ostream& err, std::string_view command, const model::Value& doc, long page);

// A page number as people write it: digits only, from 1.
bool parsePageNumber(const std::string& text, long& value);

// Whether the command line names an output (-o/--output) of that kind.
bool namesOutput(const std::vector<std::string>& args, OutputKind kind);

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
