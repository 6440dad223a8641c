/*
 * Holds the table of bundled font files and loads them into a registry. Loading runs in two passes
 * over that table: the first fetches bytes through the caller's loader, the second registers what
 * arrived. A file that fails in either pass is noted with its error text and the remaining files
 * still go ahead, so the caller gets a partial result rather than an exception.
 */
#include "brisle/typeset/fonts/bundled_fonts.h"

#include <exception>

namespace brisle::typeset {

// Noto Sans JP, SC and KR are TrueType instances (the CFF editions are not
// packaged as single-language files), hence ".ttf". The packaged Noto Sans
// Symbols 2 calls its family "Noto Sans Symbols2".
const std::array<BundledFont, 52> BUNDLED_FONTS = {{
    {"NotoSans-Regular.ttf", "Noto Sans", 400, FontStyle::Normal},
    {"NotoSans-Bold.ttf", "Noto Sans", 700, FontStyle::Normal},
    {"NotoSans-Italic.ttf", "Noto Sans", 400, FontStyle::Italic},
    {"NotoSans-BoldItalic.ttf", "Noto Sans", 700, FontStyle::Italic},
    {"NotoSerif-Regular.ttf", "Noto Serif", 400, FontStyle::Normal},
    {"NotoSerif-Bold.ttf", "Noto Serif", 700, FontStyle::Normal},
    {"NotoSerif-Italic.ttf", "Noto Serif", 400, FontStyle::Italic},
    {"NotoSerif-BoldItalic.ttf", "Noto Serif", 700, FontStyle::Italic},
    {"NotoSansMono-Regular.ttf", "Noto Sans Mono", 400, FontStyle::Normal},
    {"NotoSansMono-Bold.ttf", "Noto Sans Mono", 700, FontStyle::Normal},
    {"NotoSansArabic-Regular.ttf", "Noto Sans Arabic", 400, FontStyle::Normal},
    {"NotoSansArabic-Bold.ttf", "Noto Sans Arabic", 700, FontStyle::Normal},
    {"NotoSansHebrew-Regular.ttf", "Noto Sans Hebrew", 400, FontStyle::Normal},
    {"NotoSansHebrew-Bold.ttf", "Noto Sans Hebrew", 700, FontStyle::Normal},
    {"NotoSansDevanagari-Regular.ttf", "Noto Sans Devanagari", 400, FontStyle::Normal},
    {"NotoSansDevanagari-Bold.ttf", "Noto Sans Devanagari", 700, FontStyle::Normal},
    {"NotoSansThai-Regular.ttf", "Noto Sans Thai", 400, FontStyle::Normal},
    {"NotoSansThai-Bold.ttf", "Noto Sans Thai", 700, FontStyle::Normal},
    {"NotoEmoji-Regular.ttf", "Noto Emoji", 400, FontStyle::Normal},
    {"NotoSansSymbols-Regular.ttf", "Noto Sans Symbols", 400, FontStyle::Normal},
    {"NotoSansSymbols2-Regular.ttf", "Noto Sans Symbols2", 400, FontStyle::Normal},
    {"LiberationSans-Regular.ttf", "Liberation Sans", 400, FontStyle::Normal},
    {"LiberationSans-Bold.ttf", "Liberation Sans", 700, FontStyle::Normal},
    {"LiberationSans-Italic.ttf", "Liberation Sans", 400, FontStyle::Italic},
    {"LiberationSans-BoldItalic.ttf", "Liberation Sans", 700, FontStyle::Italic},
    {"LiberationSerif-Regular.ttf", "Liberation Serif", 400, FontStyle::Normal},
    {"LiberationSerif-Bold.ttf", "Liberation Serif", 700, FontStyle::Normal},
    {"LiberationSerif-Italic.ttf", "Liberation Serif", 400, FontStyle::Italic},
    {"LiberationSerif-BoldItalic.ttf", "Liberation Serif", 700, FontStyle::Italic},
    {"LiberationMono-Regular.ttf", "Liberation Mono", 400, FontStyle::Normal},
    {"LiberationMono-Bold.ttf", "Liberation Mono", 700, FontStyle::Normal},
    {"LiberationMono-Italic.ttf", "Liberation Mono", 400, FontStyle::Italic},
    {"LiberationMono-BoldItalic.ttf", "Liberation Mono", 700, FontStyle::Italic},
    {"Carlito-Regular.ttf", "Carlito", 400, FontStyle::Normal},
    {"Carlito-Bold.ttf", "Carlito", 700, FontStyle::Normal},
    {"Carlito-Italic.ttf", "Carlito", 400, FontStyle::Italic},
    {"Carlito-BoldItalic.ttf", "Carlito", 700, FontStyle::Italic},
    {"Caladea-Regular.ttf", "Caladea", 400, FontStyle::Normal},
    {"Caladea-Bold.ttf", "Caladea", 700, FontStyle::Normal},
    {"Caladea-Italic.ttf", "Caladea", 400, FontStyle::Italic},
    {"Caladea-BoldItalic.ttf", "Caladea", 700, FontStyle::Italic},
    {"Gelasio-Regular.ttf", "Gelasio", 400, FontStyle::Normal},
    {"Gelasio-Bold.ttf", "Gelasio", 700, FontStyle::Normal},
    {"Gelasio-Italic.ttf", "Gelasio", 400, FontStyle::Italic},
    {"Gelasio-BoldItalic.ttf", "Gelasio", 700, FontStyle::Italic},
    {"texgyrepagella-regular.otf", "TeX Gyre Pagella", 400, FontStyle::Normal},
    {"texgyrepagella-bold.otf", "TeX Gyre Pagella", 700, FontStyle::Normal},
    {"texgyrepagella-italic.otf", "TeX Gyre Pagella", 400, FontStyle::Italic},
    {"texgyrepagella-bolditalic.otf", "TeX Gyre Pagella", 700, FontStyle::Italic},
    {"NotoSansJP-Regular.ttf", "Noto Sans JP", 400, FontStyle::Normal},
    {"NotoSansSC-Regular.ttf", "Noto Sans SC", 400, FontStyle::Normal},
    {"NotoSansKR-Regular.ttf", "Noto Sans KR", 400, FontStyle::Normal},
}};

// Fills `faces` with what the registry reports and `failed` with the files that threw. Load
// failures come before registration failures in `failed`, because the passes run one after the
// other.
BundledFontsLoad loadBundledFonts(HbFontRegistry& registry, const FontFileLoader& loader,
                                  const FontLoadProgress& progress) {
  BundledFontsLoad result;
  // One slot per table entry, at the same index. A slot whose load threw stays empty, which is how
  // the second pass recognises it.
  std::vector<FontData> loaded(BUNDLED_FONTS.size());
  for (std::size_t i = 0; i < BUNDLED_FONTS.size(); ++i) {
    try {
      loaded[i] = loader(BUNDLED_FONTS[i].file);
    } catch (const std::exception& error) {
      // Exceptions derived from std::exception are turned into an entry here; anything else thrown
      // by the loader leaves the function.
      result.failed.push_back({std::string(BUNDLED_FONTS[i].file), error.what()});
    }
    // Progress counts attempts, not successes: it is reported after a failed load too, so the last
    // call is (52, 52). The call stands outside the try block, so an exception from the callback
    // itself ends the whole load.
    if (progress) progress(i + 1, BUNDLED_FONTS.size());
  }
  // Registration follows the list, not the order in which the loads ended.
  for (std::size_t i = 0; i < BUNDLED_FONTS.size(); ++i) {
    // A load that threw has its failure entry already. Passing the empty slot on would make the
    // registry treat it as an empty file and could report it twice.
    if (!loaded[i]) continue;
    try {
      // One file may hold several faces, so the result is a list to append. A face the registry
      // already knew is returned as well, so `faces` can name faces this call did not add.
      auto faces = registry.registerFont(loaded[i], FaceSource::Bundled);
      result.faces.insert(result.faces.end(), faces.begin(), faces.end());
    } catch (const std::exception& error) {
      result.failed.push_back({std::string(BUNDLED_FONTS[i].file), error.what()});
    }
  }
  return result;
}

}  // namespace brisle::typeset
