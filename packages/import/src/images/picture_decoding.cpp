/*
 * Chooses the decoder used beyond the built-in ones: an installed one comes first, otherwise the
 * platform's, which may be null.
 */
#include "brisle/import/images/picture_decoding.h"

#include "images/platform_picture_decoder.h"

namespace brisle::import {
namespace {

PictureDecoder* installedDecoder = nullptr;

}  // namespace

PictureDecoder* pictureDecoder() {
  return installedDecoder ? installedDecoder : platformPictureDecoder();
}

// Passing null returns to the platform's decoder.
void setPictureDecoder(PictureDecoder* decoder) {
  installedDecoder = decoder;
}

bool canvasAvailable() {
  return pictureDecoder() != nullptr;
}

}  // namespace brisle::import
