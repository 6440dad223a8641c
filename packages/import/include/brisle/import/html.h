#pragma once

// HTML into styled paragraphs, for HTML files and for HTML pasted from other
// programs: block structure onto the default paragraph styles, inline
// formatting and simple style sheets onto local properties, tables flattened
// into tab-separated paragraphs. Unsupported content is skipped.

#include <string_view>
#include <vector>

#include "brisle/import/text_import.h"

namespace brisle::import {

struct HtmlOptions {
  double baseFontSize = 12;  // pt; relative font sizes start from it
};

TextConversion parseHtml(std::string_view text, const HtmlOptions& options = {});
std::vector<model::Value> htmlToParagraphs(std::string_view text, const HtmlOptions& options = {});

}  // namespace brisle::import
