#pragma once

// Native access to the built-in font files: the build copies them into one
// directory (with their licences and sources.tsv), which tests and
// brisle-cli read. Not used by the WebAssembly editor, which receives the
// bytes from the page.

#include <string>

#include "brisle/typeset/fonts/bundled_fonts.h"
#include "brisle/typeset/fonts/font_registry.h"

namespace brisle::typeset {

// The environment variable BRISLE_FONTS_DIR when set and not empty, else the
// installed fonts beside the executable (installed_data.h), else the
// directory this build copied the fonts into.
std::string bundledFontsDir();

// The whole file; throws FontError "Cannot read “path”" when it cannot.
FontBytes readFontFile(const std::string& path);

// The file mapped read-only: its pages are read when a table is used, so
// the faces only ever consulted for fallback stay mostly on disk. Throws
// FontError "Cannot read “path”" when it cannot. The build's font
// directory is not rewritten while a program runs, which a mapping needs.
FontData mapFontFile(const std::string& path);

// A loader for loadBundledFonts that maps the files from a directory.
FontFileLoader directoryFontLoader(std::string directory);

}  // namespace brisle::typeset
