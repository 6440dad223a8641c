/*
 * Describes a test publication by defaults, a single unbound page with a 9 pt bleed, so that a
 * test names just the fields it depends on.
 */
#pragma once

// Small publications for the imposition tests.

#include <string>

#include "brisle/model/value.h"

namespace brisle::exporter::testing {

struct PublicationShape {
  int pages = 1;
  bool facing = false;
  std::string binding = "none";
  std::string bindingEdge = "left";
  double width = 420;  // roughly A5
  double height = 595;
  double bleed = 9;
};

model::Value publication(const PublicationShape& shape);
model::Value withBooklet(const model::Value& doc, double sheetWidth, double sheetHeight,
                         double creep);

}  // namespace brisle::exporter::testing
