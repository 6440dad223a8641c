#pragma once

// Markdown into styled paragraphs: headings, paragraphs, lists, block
// quotes, code, tables (flattened) and the inline emphasis, code, links and
// breaks. Constructs it does not recognise stay as text.

#include <string_view>

#include "brisle/import/text_import.h"

namespace brisle::import {

TextConversion markdownToParagraphs(std::string_view text);

}  // namespace brisle::import
