#pragma once

#include <vector>

#include "fonts/font_index.h"

namespace brisle::host {

// Lists every face known to fontconfig under the user's configuration
// (FONTCONFIG_FILE, the per-user fonts.conf and /etc/fonts) together with the
// standard font directories, which are added even when the configuration
// leaves them out. Reads font headers only.
std::vector<ScannedFace> scanSystemFonts();

}  // namespace brisle::host
