/*
 * Chooses the ICC profiles for print-ready PDF from a single folder, read again on each call:
 * sRGB.icc must exist, and FOGRA39L.icc, when it lies beside it, becomes the intent's profile.
 */
#include "color_profiles.h"

#include <filesystem>
#include <stdexcept>

#include "brisle/typeset/installed_data.h"
#include "file_io.h"

namespace brisle::cli {

namespace {

std::filesystem::path colorProfilesDir() {
  if (auto installed = typeset::installedDataDirectory("color")) return *installed;
  return BRISLE_BUILT_COLOR_DIR;  // set by the build for this file
}

}  // namespace

exporter::PdfOutputIntent printReadyOutputIntent() {
  const std::filesystem::path dir = colorProfilesDir();
  std::error_code failure;
  // With the error_code overload, a folder that cannot be examined counts as missing, so the user
  // gets this message and not a filesystem exception.
  if (!std::filesystem::exists(dir / "sRGB.icc", failure))
    throw std::runtime_error(
        "Print-ready PDF needs the colour profiles, which are not installed (sRGB.icc in \u201c" +
        dir.string() + "\u201d).");
  exporter::PdfOutputIntent intent;
  const model::Bytes srgb = readFileBytes((dir / "sRGB.icc").string());
  if (std::filesystem::exists(dir / "FOGRA39L.icc", failure)) {
    intent.profile = readFileBytes((dir / "FOGRA39L.icc").string());
    // Four components for CMYK; the fallback has three for RGB and sets no rgbProfile.
    intent.components = 4;
    intent.identifier = "FOGRA39";
    intent.condition = "Coated FOGRA39 (ISO 12647-2:2004)";
    intent.rgbProfile = srgb;
  } else {
    intent.profile = srgb;
    intent.components = 3;
    intent.identifier = "sRGB IEC61966-2.1";
    intent.condition = "sRGB IEC61966-2.1";
  }
  return intent;
}

}  // namespace brisle::cli
