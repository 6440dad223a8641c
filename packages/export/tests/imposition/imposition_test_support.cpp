/*
 * Builds the small publications the imposition tests plan and place: a document is created from
 * the shape's size, page count and binding, and the bleed, and on request a booklet sheet, is then
 * set in its setup.
 */
#include "imposition_test_support.h"

#include "brisle/model/defaults.h"

namespace brisle::exporter::testing {

model::Value publication(const PublicationShape& shape) {
  model::DocumentOptions options;
  options.width = shape.width;
  options.height = shape.height;
  options.pageCount = shape.pages;
  // Any binding but "none" also turns facing pages on, so {.binding = "saddle"} alone gives a
  // publication with spreads.
  options.facingPages = shape.facing || shape.binding != "none";
  options.binding = shape.binding;
  options.bindingEdge = shape.bindingEdge;
  model::Value doc = model::createDocument(options);
  return model::setIn(doc, {std::string("setup"), std::string("bleed")}, shape.bleed);
}

model::Value withBooklet(const model::Value& doc, double sheetWidth, double sheetHeight,
                         double creep) {
  return model::setIn(doc, {std::string("setup"), std::string("booklet")},
                      model::Value::object({{"sheetPaperId", "custom"},
                                            {"sheetWidth", sheetWidth},
                                            {"sheetHeight", sheetHeight},
                                            {"creep", creep}}));
}

}  // namespace brisle::exporter::testing
