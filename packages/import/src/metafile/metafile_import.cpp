/*
 * Converts the bytes of a Windows metafile to SVG and places the result through an SVG function
 * that the caller supplies. The conversion tests for EMF first, then WMF, and turns a converter's
 * failure into an import error that starts with the file's name. Skipped drawing operations do not
 * fail the import but become one warning. After placement, warnings about the intermediate SVG are
 * reworded to name the user's file, and the conversion's own warnings follow them.
 */
#include "brisle/import/metafile/metafile_import.h"

#include "brisle/import/errors.h"
#include "brisle/import/metafile/metafile.h"
#include "brisle/import/svg/svg_import.h"

namespace brisle::import {
namespace {

// Caps the type names shown in the warning; the number of skipped operations is still given in
// full.
constexpr std::size_t LISTED_TYPES = 5;

std::string lastPathComponent(const std::string& fileName) {
  const std::size_t slash = fileName.find_last_of("/\\");
  return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

// Replaces a wmf or emf extension in any letter case and keeps the directory: "a/Logo.WMF" becomes
// "a/Logo.svg". Other names come back unchanged.
std::string svgName(const std::string& fileName) {
  const std::size_t dot = fileName.find_last_of('.');
  if (dot != std::string::npos) {
    std::string extension = fileName.substr(dot + 1);
    for (char& c : extension)
      c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (extension == "wmf" || extension == "emf") return fileName.substr(0, dot) + ".svg";
  }
  return fileName;
}

}  // namespace

MetafileSvg metafileToSvg(ByteView bytes, const std::string& fileName) {
  const std::string name = lastPathComponent(fileName);
  MetafileConversion conversion;
  try {
    if (isEmf(bytes)) {
      conversion = convertEmf(bytes);
    } else if (isWmf(bytes)) {
      conversion = convertWmf(bytes);
    } else {
      throw ImportError(name + ": not a Windows metafile (WMF/EMF).");
    }
  } catch (const MetafileError& error) {
    throw ImportError(name + ": " + error.what());
  }
  MetafileSvg result{std::move(conversion.svg), svgName(fileName), {}};
  if (conversion.unsupported > 0) {
    std::string types;
    for (std::size_t i = 0; i < conversion.unsupportedTypes.size() && i < LISTED_TYPES; ++i)
      types += (i ? ", " : "") + conversion.unsupportedTypes[i];
    result.warnings.push_back(name + ": " + std::to_string(conversion.unsupported) +
                              " unsupported drawing operation(s) were skipped (" + types + ").");
  }
  return result;
}

ItemImportResult importMetafile(ImportEditor& editor, ByteView bytes, const std::string& fileName,
                                std::optional<model::Point> point,
                                const PlaceSvgFunction& placeSvg) {
  MetafileSvg converted = metafileToSvg(bytes, fileName);
  // A view into `converted.svg`, so `converted` must outlive the placement call and its text must
  // not change before then.
  const ByteView svg(reinterpret_cast<const std::uint8_t*>(converted.svg.data()),
                     converted.svg.size());
  ItemImportResult placed = placeSvg(editor, svg, converted.svgFileName, point);
  // The SVG is this importer's own intermediate: what the SVG importer says
  // about it is said about the user's file.
  const std::string svgPrefix = lastPathComponent(converted.svgFileName) + ": ";
  const std::string name = lastPathComponent(fileName);
  for (std::string& warning : placed.warnings) {
    // Only warnings that begin with the SVG's name are reworded: "Logo.svg: x" becomes "Logo.wmf:
    // x".
    if (!warning.starts_with(svgPrefix)) continue;
    // `said` points into `warning`; the new text is built completely before it is assigned, so the
    // view is still valid while it is read.
    const std::string_view said = std::string_view(warning).substr(svgPrefix.size());
    warning = name + ": " +
              (said == SVG_NOTHING_DRAWABLE
                   ? std::string("The metafile contains nothing drawable; it may be damaged.")
                   : std::string(said));
  }
  placed.warnings.insert(placed.warnings.end(), converted.warnings.begin(),
                         converted.warnings.end());
  return placed;
}

}  // namespace brisle::import
