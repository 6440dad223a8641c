#pragma once

// The output intent of print-ready PDF: the FOGRA39 coated-offset press
// profile (CMYK content goes to the press unchanged, RGB content is tagged
// as sRGB), or, where no press profile was installed, the sRGB profile as
// an RGB intent. The profiles are installed in <prefix>/share/brisle/color
// and copied into the build tree by the build.

#include "brisle/export/pdf_export_options.h"

namespace brisle::cli {

// Throws std::runtime_error with the user's message when neither profile
// can be read.
exporter::PdfOutputIntent printReadyOutputIntent();

}  // namespace brisle::cli
