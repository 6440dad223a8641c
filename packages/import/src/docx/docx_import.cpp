// docxToParagraphs: the package, then the definitions the body refers to
// (styles, numbering, hyperlink targets), then the body walk.

#include "docx/docx_import.h"

#include "brisle/import/docx/docx.h"
#include "docx/body_reader.h"
#include "docx/docx_package.h"

namespace brisle::import {
namespace {

TextConversion refusal(std::string_view warning) {
  return TextConversion{{}, {std::string(warning)}};
}

// Searches depth first in document order, so the body is found at any depth. The result points
// into the given tree, which must outlive it.
const MarkupNode* findBody(const MarkupNode& node) {
  for (const MarkupNode& child : node.children) {
    if (!child.isElement()) continue;
    if (child.name == "w:body") return &child;
    if (const MarkupNode* body = findBody(child)) return body;
  }
  return nullptr;
}

// An absent part reads as an empty tree.
MarkupNode readPart(const docx::DocxPackage& package, std::string_view partName) {
  const std::optional<std::string> text = package.readText(partName);
  return text ? parseXml(*text) : MarkupNode{};
}

}  // namespace

TextConversion docxToParagraphs(ByteView bytes) {
  return docx::convertDocx(bytes, ImportBudget::defaultLimits());
}

TextConversion docx::convertDocx(ByteView bytes, const ImportBudget::Limits& limits) {
  try {
    const docx::DocxPackage package(bytes);
    // Checked before reading, because readPart turns an absent part into an empty tree and the
    // user would then be told that the body is missing, not the document.
    if (!package.has("word/document.xml")) return refusal(WARNING_DOCX_NO_DOCUMENT);
    const MarkupNode document = readPart(package, "word/document.xml");
    const MarkupNode* body = findBody(document);
    if (!body) return refusal(WARNING_DOCX_NO_BODY);

    const MarkupNode stylesPart = readPart(package, "word/styles.xml");
    const MarkupNode numberingPart = readPart(package, "word/numbering.xml");
    const MarkupNode relationshipsPart = readPart(package, "word/_rels/document.xml.rels");
    // The reader keeps references to these three objects, so they have to stay alive until read
    // returns.
    const docx::StyleSheet styles(stylesPart);
    const docx::Numbering numbering(numberingPart);
    const docx::HyperlinkTargets hyperlinks = docx::readHyperlinkTargets(relationshipsPart);

    docx::ConversionState state(limits);
    docx::BodyReader reader(docx::DocumentDefinitions{styles, numbering, hyperlinks}, state);
    std::vector<model::Value> paragraphs = reader.read(*body);
    // Warnings are taken only after the walk, since they gather in the state while the body is
    // read.
    return TextConversion{std::move(paragraphs), state.takeWarnings()};
  } catch (const docx::PackageError& error) {
    // A damaged styles, numbering or relationships part also ends here and refuses the whole
    // document, whereas an absent one is tolerated.
    return refusal(error.what());
  }
}

}  // namespace brisle::import
