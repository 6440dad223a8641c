#pragma once

// Small Word documents built in the tests: a ZIP archive written with
// libzip holding a few XML parts, and a helper that makes the archive's
// directory lie about a part's size.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/import/docx/docx.h"

namespace brisle::import::testing {

struct ZipPart {
  std::string name;
  std::string content;
};

using Bytes = std::vector<std::uint8_t>;

Bytes buildZip(const std::vector<ZipPart>& parts);

// "word/document.xml" with `bodyXml` inside "w:body", and the other parts
// when given.
struct DocxParts {
  std::string styles;         // content of "w:styles"
  std::string numbering;      // content of "w:numbering"
  std::string relationships;  // content of "Relationships"
};
Bytes buildDocx(std::string_view bodyXml, const DocxParts& parts = {});

// The part's uncompressed size in the central directory and the local
// header, set to `size` whatever the data hold.
void setDeclaredSize(Bytes& zip, std::string_view partName, std::uint32_t size);

// The conversion of a document whose body is `bodyXml`.
TextConversion convertBody(std::string_view bodyXml, const DocxParts& parts = {});

// Text of each paragraph.
std::vector<std::string> paragraphTexts(const TextConversion& conversion);

}  // namespace brisle::import::testing
