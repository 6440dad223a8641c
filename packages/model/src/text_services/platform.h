#pragma once

#include <memory>

#include "brisle/model/text_services.h"

namespace brisle::model {

// The build's own implementation: ICU natively, the portable fallback in
// the WebAssembly build until the browser bridge replaces it.
std::unique_ptr<TextServices> createPlatformTextServices();

// Locale-independent answers from the core's own tables. Word segments are
// runs of letters, marks and digits; case maps one code point to one.
std::unique_ptr<TextServices> createFallbackTextServices();

}  // namespace brisle::model
