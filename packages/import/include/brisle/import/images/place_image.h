#pragma once

// Placing a picture file as a picture frame in the open publication.

#include <optional>
#include <string>

#include "brisle/import/frame.h"

namespace brisle::import {

// Sniffs, converts for embedding and places the picture: measured at its
// own resolution (96 dpi when it gives none, or one outside 10 to 10,000),
// shrunk to fit the active margin box, centred on the drop point or the
// page centre, in one transaction "Insert picture". A file that is not a
// picture gives no item and the refusal as its only warning.
ItemImportResult placeImage(ImportEditor& editor, ByteView bytes, const std::string& fileName,
                            std::optional<model::Point> point = std::nullopt);

}  // namespace brisle::import
