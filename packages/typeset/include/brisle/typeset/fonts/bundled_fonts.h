#pragma once

// The built-in fonts that ship with the application, served under "/fonts/"
// plus the file name, and how they are loaded into a registry. Where the
// bytes come from is the caller's: a fetch in the browser, a file read
// natively (bundled_font_files.h).

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/typeset/fonts/face_info.h"
#include "brisle/typeset/fonts/font_registry.h"

namespace brisle::typeset {

// One built-in face. family, weight and style equal what the font declares;
// they serve font previews, while registration reads them from the font.
struct BundledFont {
  std::string_view file;
  std::string_view family;
  int weight = 400;
  FontStyle style = FontStyle::Normal;
};

// In registration order, which is the order of the built-in families.
extern const std::array<BundledFont, 52> BUNDLED_FONTS;

// The faces at the end of BUNDLED_FONTS that text reaches only by fallback
// (Noto Sans JP, SC and KR, more than half of all the bytes). A start-up
// that has to fetch the files may register the others first and these once
// they arrive: being last, they leave the family order as it is.
inline constexpr std::size_t FALLBACK_FONT_COUNT = 3;

struct FontLoadFailure {
  std::string file;
  std::string error;
};

struct BundledFontsLoad {
  std::vector<FaceInfo> faces;
  std::vector<FontLoadFailure> failed;
};

// Returns a file's bytes; throws (any std::exception) when it cannot.
using FontFileLoader = std::function<FontData(std::string_view file)>;
// Called after each file has been loaded, with done ≤ total.
using FontLoadProgress = std::function<void(std::size_t done, std::size_t total)>;

// Loads every BUNDLED_FONTS file, then registers them in list order with
// source "bundled", so the family order is the list's whatever the loader
// does. Failed loads and registrations are collected, not thrown.
BundledFontsLoad loadBundledFonts(HbFontRegistry& registry, const FontFileLoader& loader,
                                  const FontLoadProgress& progress = {});

}  // namespace brisle::typeset
