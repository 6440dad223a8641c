/*
 * Returns the installed text services, which stay the caller's property, or else a platform
 * instance built on first use and then kept.
 */
#include "brisle/model/text_services.h"

#include <memory>

#include "text_services/platform.h"

namespace brisle::model {

namespace {

TextServices* installed = nullptr;

}  // namespace

TextServices& textServices() {
  if (installed) return *installed;
  static const std::unique_ptr<TextServices> platform = createPlatformTextServices();
  return *platform;
}

void setTextServices(TextServices* services) {
  installed = services;
}

}  // namespace brisle::model
