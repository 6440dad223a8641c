/*
 * Builds publication models in memory and reads mapping results back, so a test states just the
 * values it is about: the builders fill in a plain page, shape, run or paragraph, and the lookups
 * fetch a report entry or a page's items from the result.
 */
#pragma once

// Small hand-made models for the mapping tests: a page of the given size
// and helpers for shapes, stories and report lookups.

#include <optional>
#include <string>
#include <vector>

#include "brisle/import/pub/pub_mapping.h"
#include "brisle/import/pub/pub_model.h"
#include "brisle/model/value.h"

namespace brisle::import::test {

inline PubModel modelWithPage(double width = 612, double height = 792) {
  PubModel model;
  model.publisherVersion = "2002+";
  model.page.widthPt = width;
  model.page.heightPt = height;
  model.page.margins = {36, 36, 36, 36};
  // Tests reach this page as pages[0] and add their shapes there, so the model needs at least this
  // one.
  model.pages.push_back(PubModelPage{"10", std::nullopt, {}, {}, false});
  return model;
}

inline PubShape shapeAt(std::string type, std::string id, double x, double y, double w, double h) {
  PubShape shape;
  shape.type = std::move(type);
  shape.id = std::move(id);
  shape.x = x;
  shape.y = y;
  shape.width = w;
  shape.height = h;
  shape.wrap.mode = "none";
  return shape;
}

inline model::Value run(std::string text) {
  return model::Value::object(
      {{"text", std::move(text)}, {"styleId", nullptr}, {"props", model::Value::object()}});
}

inline model::Value paragraph(std::vector<model::Value> runs,
                              model::Value props = model::Value::object()) {
  return model::Value::object(
      {{"styleId", nullptr}, {"props", props}, {"runs", model::Value::array(std::move(runs))}});
}

// Gives the first entry with the code, or null if there is none. The pointer refers into the
// report, which must outlive it.
inline const ReportEntry* findEntry(const ImportReport& report, const std::string& code) {
  for (const ReportEntry& entry : report.entries) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

// The items of the first page.
inline model::Value pageItems(const PubMapping& mapping, std::size_t page = 0) {
  // The index is not checked here, so the page must exist in the mapped document.
  return mapping.doc["pages"][page]["items"];
}

}  // namespace brisle::import::test
