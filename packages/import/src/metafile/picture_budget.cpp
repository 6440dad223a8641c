/*
 * Hands out a fresh picture budget holding its type's default values.
 */
#include "brisle/import/metafile/metafile.h"

namespace brisle::import {

PictureBudget pictureBudget() {
  return PictureBudget{};
}

}  // namespace brisle::import
