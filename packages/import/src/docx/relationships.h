#pragma once

// The hyperlink targets of "word/_rels/document.xml.rels", by relationship
// id.

#include <string>
#include <unordered_map>

#include "brisle/import/markup.h"

namespace brisle::import::docx {

using HyperlinkTargets = std::unordered_map<std::string, std::string>;

HyperlinkTargets readHyperlinkTargets(const MarkupNode& relationshipsPart);

}  // namespace brisle::import::docx
