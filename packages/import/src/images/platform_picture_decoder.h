#pragma once

#include "brisle/import/images/picture_decoding.h"

namespace brisle::import {

// The decoder this build's platform offers by itself, or null.
PictureDecoder* platformPictureDecoder();

}  // namespace brisle::import
