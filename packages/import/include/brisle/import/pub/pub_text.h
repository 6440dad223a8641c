#pragma once

// The text of a Publisher file. Every text box and table keeps its text in
// one stream, "Quill/QuillSub/CONTENTS": a directory of named parts holding
// the UTF-16 text of all stories end to end, the story lengths and ids,
// pages of formatting runs that point at property lists, the font list, the
// text colour table, the style sheet, and per story the positions of inline
// objects, fields and table-cell ends.
//
// readQuillText cuts the text into stories and each story into paragraphs
// of runs shaped like the publication's (text, styleId, props), but with
// the properties still in Publisher's terms (`sizePt`, `fontName`,
// `firstLineIndentPt`, ...); turning those into the publication's
// formatting is the mapper's decision, not this reader's. What this reader
// does decide is the text itself: control characters are cleaned, symbol-
// font characters become Unicode, fields and inline objects get runs of
// their own.
//
// The stream is untrusted. Every read outside it yields 0 or nothing,
// counts are capped, and the text, runs and property blocks are charged to
// the import budget. Nothing here refuses the import: damage is reported
// and skipped, so a file with a broken style sheet still shows its text.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "brisle/import/budget.h"
#include "brisle/import/report.h"
#include "brisle/model/value.h"

namespace brisle::import {

struct PubTextContext {
  // A scheme colour by its palette slot (the low 24 bits of the text
  // colour); a null value when the slot is unknown.
  std::function<model::Value(std::uint32_t slot)> resolveColor;
  // The shape id of an inline object; nothing when it is unknown.
  std::function<std::optional<std::string>(std::uint32_t objectId)> resolveInlineObject;
  ImportReportBuilder& report;
  ImportBudget& budget;
};

struct PubStory {
  std::uint32_t id = 0;
  // Paragraph records {styleId, props, runs}; runs are {text, styleId: null,
  // props} with an optional `field` ("pageNumber" or "other") or
  // `inlineShapeId`.
  std::vector<model::Value> paragraphs;
  // For a table's story: the index of the paragraph that ends each cell.
  std::optional<std::vector<std::size_t>> tableCellEnds;
};

struct PubText {
  std::map<std::uint32_t, PubStory> stories;  // by story id
  // Style records {id, name, basedOn, next: null, para, char} by id ("0",
  // "1", ... in style-sheet order).
  model::Value paragraphStyles = model::Value::object();
  model::Value charStyles = model::Value::object();  // always empty
  std::optional<std::string> defaultParagraphStyleId;
  std::vector<std::string> fonts;
  // Parts of the stream this reader does not know, sorted, for diagnostics.
  std::vector<std::string> unknown;
};

PubText readQuillText(std::span<const std::uint8_t> stream, const PubTextContext& context);

}  // namespace brisle::import
