// The WebAssembly build decodes pictures in the browser; until the browser
// side installs its decoder there is none.

#include "images/platform_picture_decoder.h"

namespace brisle::import {

PictureDecoder* platformPictureDecoder() {
  return nullptr;
}

}  // namespace brisle::import
