// Routing a text file to its converter, and importing it.

#include "brisle/import/budget.h"
#include "brisle/import/docx/docx.h"
#include "brisle/import/html.h"
#include "brisle/import/markdown.h"
#include "brisle/import/text_import.h"
#include "brisle/model/text.h"
#include "text/paragraph_builder.h"

namespace brisle::import {
namespace {

// Unlike routing, a name without a dot has no extension here.
std::string fileExtension(std::string_view fileName) {
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return {};
  return routingExtension(fileName.substr(dot));
}

// Skips leading white space and compares without regard to case. The 14 characters taken are the
// length of "<!doctype html", the longer of the two openings.
bool beginsLikeHtml(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                             text[i] == '\r' || text[i] == '\f')) {
    ++i;
  }
  std::string head(text.substr(i, 14));
  for (char& c : head) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return head.starts_with("<!doctype html") || head.starts_with("<html");
}

// Cuts text beyond the budget's character allowance, at a character
// boundary, and says so.
void limitText(std::string& text, std::vector<std::string>& warnings) {
  // The budget is made anew on each call, so the allowance applies to one file and is not shared
  // between imports.
  ImportReportBuilder report;
  ImportBudget budget(report);
  const std::size_t length = model::utf16Length(text);
  const std::uint64_t granted = budget.take(BudgetCounter::TextChars, length);
  if (granted < length) {
    // The allowance is counted in UTF-16 units while the string is UTF-8, so the granted count has
    // to be turned into a byte index before cutting.
    text.resize(model::utf8IndexOfUtf16(text, static_cast<std::size_t>(granted)));
    addWarningOnce(warnings, budgetLimitMessage(BudgetCounter::TextChars));
  }
}

// Accepts both kinds of slash, so "docs\a.txt" and "docs/a.txt" both give "a.txt".
std::string baseName(const std::string& fileName) {
  const std::size_t slash = fileName.find_last_of("/\\");
  return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

}  // namespace

// The extension decides first and the content only helps: a leading "PK", the mark of a zip
// archive, sends a file with an unlisted extension to the DOCX converter. The DOCX test must
// precede decoding, since an archive is not text.
TextConversion textFileToParagraphs(ByteView bytes, const std::string& fileName) {
  const std::string extension = fileExtension(fileName);
  const bool zip = bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == 'K';
  if (extension == "docx" || extension == "docm" ||
      (zip && extension != "txt" && extension != "md" && extension != "html" &&
       extension != "htm")) {
    return docxToParagraphs(bytes);
  }
  // The result has a warning and no paragraphs, which importTextFile hands back without touching
  // the document.
  if (extension == "doc") return TextConversion{{}, {std::string(WARNING_LEGACY_DOC)}};

  std::string text = decodeText(bytes);
  // Kept apart because the converters below replace the whole conversion, warnings included; these
  // are added afterwards.
  std::vector<std::string> limitWarnings;
  limitText(text, limitWarnings);
  TextConversion conversion;
  if (extension == "md" || extension == "markdown") {
    conversion = markdownToParagraphs(text);
  } else if (extension == "html" || extension == "htm" || extension == "xhtml" ||
             (extension != "txt" && beginsLikeHtml(text))) {
    conversion = parseHtml(text);
  } else {
    // The explicit view selects the overload for decoded text, not the one that takes bytes and
    // decodes them.
    conversion.paragraphs = plainTextToParagraphs(std::string_view(text));
  }
  for (const std::string& warning : limitWarnings)
    addWarningOnce(conversion.warnings, warning);
  return conversion;
}

ItemImportResult importTextFile(ImportEditor& editor, ByteView bytes, const std::string& fileName,
                                std::optional<model::Point> point) {
  TextConversion conversion = textFileToParagraphs(bytes, fileName);
  // Nothing converted but something to report: no frame is made. An empty result without warnings
  // goes on and becomes an empty paragraph.
  if (conversion.paragraphs.empty() && !conversion.warnings.empty())
    return ItemImportResult{std::nullopt, std::move(conversion.warnings)};
  return insertParagraphsAsText(editor, std::move(conversion.paragraphs),
                                std::move(conversion.warnings), point, baseName(fileName));
}

}  // namespace brisle::import
