#pragma once

// The publication side of the editor's Insert commands: where a new shape,
// table, text box or picture goes on the page and which records it adds.
// The editor wraps each in its own transaction (labelled below), adds the
// item to the active container and selects it; for a picture it first
// creates the asset id and stores the bytes in the AssetStore.
//
// Every page of a publication has the setup's size, so the boxes depend
// only on the publication, not on the page. Each function returns the new
// item's id and throws OperationError ("No page or master " + id) for a
// container that does not exist, before changing anything.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "brisle/model/draft.h"
#include "brisle/model/geometry.h"
#include "brisle/model/value.h"

namespace brisle::model {

inline constexpr std::string_view INSERT_SHAPE_LABEL = "Insert shape";
inline constexpr std::string_view INSERT_TABLE_LABEL = "Insert table";
inline constexpr std::string_view INSERT_TEXT_BOX_LABEL = "Insert text box";
inline constexpr std::string_view INSERT_PICTURE_LABEL = "Insert picture";

inline constexpr double DEFAULT_SHAPE_SIZE = 144;
// The pixel size recorded for a picture that cannot be decoded.
inline constexpr Size UNDECODABLE_PICTURE_PIXELS{400, 300};

// A size × size box centred on the page (no height for a line).
Rect shapeInsertBox(const Value& doc, const Value& geometry, double size = DEFAULT_SHAPE_SIZE);
std::string insertShapeItem(Draft& doc, std::string_view containerId, const Value& geometry,
                            double size = DEFAULT_SHAPE_SIZE);

// Up to 90 × 24 pt per cell, keeping 36 pt from the page edges; centred.
Rect tableInsertBox(const Value& doc, std::size_t rows, std::size_t cols);
std::string insertTableItem(Draft& doc, std::string_view containerId, std::size_t rows,
                            std::size_t cols);

// A 144 pt high frame, 288 pt or 60 % of the page wide, centred.
Rect textBoxInsertBox(const Value& doc);
// The frame with a new story holding the text.
std::string insertTextBoxItem(Draft& doc, std::string_view containerId, std::string_view text = "");

// From the file name's extension; "application/octet-stream" for anything
// that is not a known picture type.
std::string pictureMediaType(std::string_view fileName);

// The picture at its natural size (0.75 pt a pixel), scaled down to fit
// 60 % of the page width and height, centred on `point` or on the page.
Rect pictureInsertBox(const Value& doc, Size pixels, std::optional<Point> point = std::nullopt);

struct PictureInsertion {
  std::string assetId;  // already holding the bytes in the AssetStore
  std::string fileName;
  std::optional<Size> pixels;  // nothing when decoding failed
  std::size_t byteLength = 0;
  std::optional<Point> point;
};

// Adds the asset record and a picture frame showing it, filled.
std::string insertPictureItem(Draft& doc, std::string_view containerId,
                              const PictureInsertion& picture);

}  // namespace brisle::model
