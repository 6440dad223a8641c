#pragma once

// The text path: files of plain text, Markdown, HTML and Word documents
// become styled paragraphs of the publication model, and those paragraphs
// are placed into the publication, either at the caret of the text being
// edited or as a new text frame on the active page.
//
// The converters produce only what every publication already has: the
// default paragraph styles, the character style "cs_code", and local run and
// paragraph properties. They never add styles.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/import/frame.h"
#include "brisle/model/geometry.h"
#include "brisle/model/value.h"

namespace brisle::import {

// Paragraphs (model records: {styleId, props, runs}) and the warnings of a
// conversion, each warning once, in the order they first arose.
struct TextConversion {
  std::vector<model::Value> paragraphs;
  std::vector<std::string> warnings;
};

inline constexpr std::string_view WARNING_TABLES_FLATTENED =
    "Tables were flattened to tab-separated paragraphs.";
inline constexpr std::string_view WARNING_LEGACY_DOC =
    "Legacy .doc files are not supported; save as .docx.";
inline constexpr std::string_view WARNING_HTML_IMAGES = "Images inside HTML were not imported.";
inline constexpr std::string_view WARNING_QUOTES_TOO_DEEP =
    "Block quotes nested more than 16 deep were imported as text.";

// Text files larger than this many UTF-16 code units are cut there, with the
// warning of the text limit of the import budget.
inline constexpr std::size_t MAX_TEXT_FILE_CHARS = 8000000;

// Bytes of unknown encoding as UTF-8: a byte-order mark, UTF-16 recognised
// by its zero bytes, strict UTF-8, else Windows-1252.
std::string decodeText(ByteView bytes);

// One paragraph per line, control characters removed; at least one.
std::vector<model::Value> plainTextToParagraphs(std::string_view text);
std::vector<model::Value> plainTextToParagraphs(ByteView bytes);

// Routes by the extension (and a ZIP or HTML signature) to the converter.
TextConversion textFileToParagraphs(ByteView bytes, const std::string& fileName);

// Converts and places a text file. Nothing inserted (only warnings) comes
// back as a result without an item id.
ItemImportResult importTextFile(ImportEditor& editor, ByteView bytes, const std::string& fileName,
                                std::optional<model::Point> point = std::nullopt);

ItemImportResult insertParagraphsAsText(ImportEditor& editor, std::vector<model::Value> paragraphs,
                                        std::vector<std::string> warnings = {},
                                        std::optional<model::Point> point = std::nullopt,
                                        const std::string& frameName = {});

// The box a placed text file gets: the margin box, starting at the drop
// point's y when that lies inside it and not within 36 pt of its bottom.
model::Rect textPlacementBox(const model::Rect& marginBox, std::optional<model::Point> point);

}  // namespace brisle::import
