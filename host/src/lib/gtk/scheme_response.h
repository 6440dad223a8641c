#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace brisle::host {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Answers a custom-scheme request with a status, headers and a body. The
// content type goes into the header list as well: WebKit drops the separate
// content type once a response carries its own headers, and streaming
// WebAssembly compilation needs it.
void finishRequest(WebKitURISchemeRequest* request, int status, const std::string& contentType,
                   std::vector<std::uint8_t> body, const HeaderList& headers = {});

}  // namespace brisle::host
