#pragma once

// The paragraph style sheet of the text stream: three "STSH" parts holding
// the style names and two sets of definitions, each definition a pair of
// property lists (character, then paragraph) per style. The second set
// overrides the first and also names the style a style is based on.

#include <cstddef>

#include "brisle/import/report.h"
#include "brisle/model/value.h"
#include "pub_text/formatting_runs.h"
#include "pub_text/quill_stream.h"
#include "pub_text/text_properties.h"

namespace brisle::import::quill {

struct StyleSheet {
  // Style records by id, in style-sheet order.
  model::Value styles = model::Value::object();
  std::size_t count = 0;
};

StyleSheet readStyleSheet(const QuillBytes& bytes, const QuillDirectory& directory,
                          PropertyLists& lists, const PropertyDecoder& decoder,
                          ImportReportBuilder& report);

}  // namespace brisle::import::quill
