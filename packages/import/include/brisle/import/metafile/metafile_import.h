#pragma once

// The "import.metafile" importer: a WMF or EMF file converted to SVG text,
// which is then placed by the SVG importer.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "brisle/import/frame.h"

namespace brisle::import {

struct MetafileSvg {
  std::string svg;                    // UTF-8
  std::string svgFileName;            // the file name with .wmf or .emf replaced by .svg
  std::vector<std::string> warnings;  // the skipped-records warning, if any
};

// Throws ImportError with the message the user sees ("{name}: not a
// Windows metafile (WMF/EMF)." or "{name}: " and the conversion error).
MetafileSvg metafileToSvg(ByteView bytes, const std::string& fileName);

// Places SVG bytes as a drawing, as the SVG importer does.
using PlaceSvgFunction =
    std::function<ItemImportResult(ImportEditor& editor, ByteView svg, const std::string& fileName,
                                   std::optional<model::Point> point)>;

ItemImportResult importMetafile(ImportEditor& editor, ByteView bytes, const std::string& fileName,
                                std::optional<model::Point> point,
                                const PlaceSvgFunction& placeSvg);

}  // namespace brisle::import
