#include "text_services/platform.h"

namespace brisle::model {

// The browser bridge installs its own implementation at start-up; until then
// (and in node-run tests) the portable answers serve.
std::unique_ptr<TextServices> createPlatformTextServices() {
  return createFallbackTextServices();
}

}  // namespace brisle::model
