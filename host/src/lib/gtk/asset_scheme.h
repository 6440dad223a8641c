#pragma once

#include <webkit2/webkit2.h>

namespace brisle::host {

// The scheme the editor's pages, modules, style sheets and fonts are served
// from; the start page is ASSET_ORIGIN + "/index.html".
inline constexpr const char* ASSET_SCHEME = "brisle";
inline constexpr const char* ASSET_ORIGIN = "brisle://localhost";

// Serves the embedded asset table; HTML documents carry the content security
// policy.
void registerAssetScheme(WebKitWebContext* context);

}  // namespace brisle::host
