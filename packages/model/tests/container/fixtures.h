#pragma once

// Small publications written out as JSON, so each test shows exactly what it
// feeds the reader.

#include <string>

#include "brisle/model/json.h"
#include "brisle/model/value.h"

namespace brisle::model::testing {

// A minimal publication that needs no repair at all.
inline const char* MINIMAL_DOCUMENT = R"({
  "format": "brisle-dtp", "version": 2, "id": "doc_test",
  "meta": {"title": "T", "author": "", "lang": "en-GB",
           "created": "2026-01-01T00:00:00.000Z", "modified": "2026-01-01T00:00:00.000Z"},
  "setup": {"paperId": "letter", "width": 612, "height": 792,
            "margins": {"top": 36, "bottom": 36, "inside": 36, "outside": 36},
            "columns": {"count": 1, "gutter": 12}, "bleed": 9, "facingPages": false,
            "baselineGrid": {"enabled": false, "start": 36, "increment": 14},
            "binding": "none", "bindingEdge": "left", "booklet": null},
  "units": "in", "masters": [], "sections": [],
  "pages": [{"id": "page_1", "masterId": null, "items": [], "guides": [], "suppressFolio": false}],
  "stories": {}, "paragraphStyles": {}, "characterStyles": {},
  "defaultParagraphStyleId": "ps_normal", "swatches": [], "assets": {}
})";

inline Value minimalDocument() {
  return parseJson(MINIMAL_DOCUMENT);
}

// The minimal publication with the first page's items replaced.
inline Value documentWithItems(const std::string& itemsJson) {
  Value doc = minimalDocument();
  Value page = doc["pages"][0].with("items", parseJson(itemsJson));
  return doc.with("pages", Value::array({page}));
}

inline Value storyRecord(const std::string& id, const std::string& frameId) {
  return parseJson(
      R"({"id":")" + id + R"(","frameIds":[")" + frameId +
      R"("],"paragraphs":[{"styleId":null,"props":{},"runs":[{"text":"Hi","styleId":null,"props":{}}]}]})");
}

}  // namespace brisle::model::testing
