/*
 * Creates new shapes, tables, text boxes and pictures with a default size and place. For each
 * kind, one function computes the box from the document's page setup, and another builds the
 * records from that box, writes them to the draft and returns the new item's id. Records that an
 * item depends on, such as cell stories or the picture's asset, are written along with it. An
 * unknown container is refused with an error.
 */
#include "brisle/model/insertion.h"

#include <algorithm>
#include <cctype>

#include "brisle/model/factories.h"
#include "brisle/model/item_ops.h"
#include "brisle/model/picture_ops.h"
#include "brisle/model/schema.h"
#include "operations/operation_support.h"

namespace brisle::model {

using namespace operations;

namespace {

// Pages keep this far from the edges when a new table would not fit.
constexpr double TABLE_PAGE_MARGIN = 36;
constexpr double TABLE_CELL_WIDTH = 90;
constexpr double TABLE_CELL_HEIGHT = 24;
constexpr double TEXT_BOX_WIDTH = 288;
constexpr double TEXT_BOX_HEIGHT = 144;
constexpr double TEXT_BOX_PAGE_SHARE = 0.6;
constexpr double PICTURE_PAGE_SHARE = 0.6;

Size pageSize(const Value& doc) {
  return {doc["setup"]["width"].asNumber(), doc["setup"]["height"].asNumber()};
}

Rect centredOn(Point centre, double width, double height) {
  return {centre.x - width / 2, centre.y - height / 2, width, height};
}

Point pageCentre(const Value& doc) {
  Size page = pageSize(doc);
  return {page.width / 2, page.height / 2};
}

}  // namespace

Rect shapeInsertBox(const Value& doc, const Value& geometry, double size) {
  // A line gets height 0, so it starts out horizontal through the page centre.
  return centredOn(pageCentre(doc), size, isLineGeometry(geometry) ? 0 : size);
}

std::string insertShapeItem(Draft& doc, std::string_view containerId, const Value& geometry,
                            double size) {
  Value shape = createShape(shapeInsertBox(doc.current(), geometry, size), geometry);
  addItem(doc, containerId, shape);
  return shape["id"].asString();
}

// Columns and rows get their default size until the table would run into the margins, then the
// whole box is capped. On a page 612 wide, 3 columns give 270, while 8 columns would need 720 and
// are held to 612 - 72 = 540.
Rect tableInsertBox(const Value& doc, std::size_t rows, std::size_t cols) {
  Size page = pageSize(doc);
  double width =
      std::min(page.width - 2 * TABLE_PAGE_MARGIN, static_cast<double>(cols) * TABLE_CELL_WIDTH);
  double height =
      std::min(page.height - 2 * TABLE_PAGE_MARGIN, static_cast<double>(rows) * TABLE_CELL_HEIGHT);
  return centredOn(pageCentre(doc), width, height);
}

std::string insertTableItem(Draft& doc, std::string_view containerId, std::size_t rows,
                            std::size_t cols) {
  // Checked before the cell stories are written, since a refusal in `addItem` would come too late
  // and leave stories without a table.
  requireContainer(doc.current(), containerId);
  NewTable table = createTable(tableInsertBox(doc.current(), rows, cols), rows, cols);
  for (const Value& story : table.stories)
    doc.set(storyPath(story["id"].asStringView()), story);
  addItem(doc, containerId, table.table);
  return table.table["id"].asString();
}

Rect textBoxInsertBox(const Value& doc) {
  // The page share takes over on pages narrower than 480: a width of 400 gives a box 240 wide.
  double width = std::min(TEXT_BOX_WIDTH, pageSize(doc).width * TEXT_BOX_PAGE_SHARE);
  return centredOn(pageCentre(doc), width, TEXT_BOX_HEIGHT);
}

std::string insertTextBoxItem(Draft& doc, std::string_view containerId, std::string_view text) {
  // The story comes first because the frame is created with its id.
  Value story = createStory(text);
  Value frame = createTextFrame(textBoxInsertBox(doc.current()), story["id"].asStringView());
  addTextFrameWithStory(doc, containerId, frame, story);
  return frame["id"].asString();
}

// Judges by the text after the last dot, in lower case, so "Photo.JPG" gives image/jpeg. A name
// without a dot or with another ending falls through to the generic binary type.
std::string pictureMediaType(std::string_view fileName) {
  std::size_t dot = fileName.rfind('.');
  std::string extension;
  if (dot != std::string_view::npos) {
    for (char c : fileName.substr(dot + 1))
      extension.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  if (extension == "png") return "image/png";
  if (extension == "jpg" || extension == "jpeg") return "image/jpeg";
  if (extension == "gif") return "image/gif";
  if (extension == "webp") return "image/webp";
  if (extension == "svg") return "image/svg+xml";
  return "application/octet-stream";
}

// Shrinks the picture evenly until both sides fit their page share, and never enlarges it because
// the scale starts at 1. On a 600 by 800 page, a picture of 720 by 480 points gets min(1, 360/720,
// 480/480) = 0.5 and becomes 360 by 240. A side of zero is skipped to avoid dividing by it.
Rect pictureInsertBox(const Value& doc, Size pixels, std::optional<Point> point) {
  Size page = pageSize(doc);
  double width = pixels.width * POINTS_PER_PIXEL;
  double height = pixels.height * POINTS_PER_PIXEL;
  double scale = 1;
  if (width > 0) scale = std::min(scale, page.width * PICTURE_PAGE_SHARE / width);
  if (height > 0) scale = std::min(scale, page.height * PICTURE_PAGE_SHARE / height);
  return centredOn(point.value_or(pageCentre(doc)), width * scale, height * scale);
}

std::string insertPictureItem(Draft& doc, std::string_view containerId,
                              const PictureInsertion& picture) {
  // Refuses an unknown container before the asset is recorded.
  requireContainer(doc.current(), containerId);
  Size pixels = picture.pixels.value_or(UNDECODABLE_PICTURE_PIXELS);
  addAsset(doc, Value::object({{"id", picture.assetId},
                               {"kind", "image"},
                               {"mime", pictureMediaType(picture.fileName)},
                               {"name", picture.fileName},
                               {"pixelWidth", pixels.width},
                               {"pixelHeight", pixels.height},
                               {"byteLength", picture.byteLength}}));
  Value frame = createPictureFrame(pictureInsertBox(doc.current(), pixels, picture.point),
                                   Value(picture.assetId));
  addItem(doc, containerId, frame);
  std::string id = frame["id"].asString();
  // Must come last: it looks the frame up in the draft by id and reads the pixel size from the
  // asset, so both have to be stored already.
  setPictureFit(doc, id, PictureFit::Fill);
  return id;
}

}  // namespace brisle::model
