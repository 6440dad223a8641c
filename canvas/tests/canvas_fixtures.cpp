/*
 * Builds the small publications and hand-placed items that the canvas tests run on. The helpers
 * return new values made through with() and leave their arguments as they were, so a test can
 * build a document, put items on a page and go on changing the result.
 */
#include "canvas_fixtures.h"

#include "brisle/model/container.h"
#include "brisle/model/defaults.h"
#include "brisle/model/factories.h"

namespace brisle::canvas::testing {

using model::Value;

Value letterDocument(int pageCount, bool facing) {
  model::DocumentOptions options;
  options.pageCount = pageCount;
  options.facingPages = facing;
  Value doc = model::createDocument(options);
  Value setup =
      doc["setup"]
          .with("width", 612)
          .with("height", 792)
          .with("units", "pt")
          .with("margins",
                Value::object({{"top", 36}, {"bottom", 36}, {"inside", 36}, {"outside", 36}}))
          .with("columns", Value::object({{"count", 1}, {"gutter", 12}}));
  return doc.with("setup", setup);
}

Value box(std::string id, const model::Rect& rect, double rotation) {
  return model::createShape(rect).with("id", id).with("rotation", rotation);
}

Value line(std::string id, model::Point from, model::Point to) {
  // The box alone cannot tell which way the line runs, so the flips carry it: from (300, 100) to
  // (100, 200) gives x 100, width 200 and flipH.
  Value item = model::createShape({std::min(from.x, to.x), std::min(from.y, to.y),
                                   std::abs(to.x - from.x), std::abs(to.y - from.y)},
                                  Value::object({{"kind", "line"}}));
  return item.with("id", id).with("flipH", from.x > to.x).with("flipV", from.y > to.y);
}

Value withItems(const Value& doc, std::vector<Value> items, std::size_t pageIndex) {
  Value page = doc["pages"][pageIndex].with("items", Value::array(std::move(items)));
  return doc.with("pages", doc["pages"].withElement(pageIndex, page));
}

}  // namespace brisle::canvas::testing
