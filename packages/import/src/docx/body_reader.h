#pragma once

// The walk over the body of "word/document.xml". Block content becomes
// paragraphs: a "w:p" one paragraph, a table one paragraph per row with
// its cells separated by tabs. Inside a paragraph, runs become text with
// local props; hyperlinks lend their target to the runs inside them;
// revisions are read as accepted (insertions kept, deletions dropped);
// fields contribute their cached result, never their instructions.
//
// The markup reader caps nesting, so the recursion here is bounded by it.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "brisle/import/markup.h"
#include "brisle/model/value.h"
#include "docx/conversion_state.h"
#include "docx/numbering.h"
#include "docx/paragraph_text.h"
#include "docx/relationships.h"
#include "docx/run_properties.h"
#include "docx/style_sheet.h"

namespace brisle::import::docx {

// Word's complex fields span runs: "begin" opens the instruction part,
// "separate" starts the cached result, "end" closes the field. Fields nest,
// and text counts only when no open field is in its instruction part.
class FieldState {
 public:
  void begin();
  void separate();
  void end();
  bool showsText() const { return instructionParts_ == 0; }

 private:
  std::vector<bool> inInstruction_;  // one per open field
  std::size_t instructionParts_ = 0;
};

// What one "w:pPr" says about alignment, direction and lists.
struct ParagraphLayer {
  std::string_view align;  // empty: not set
  std::optional<std::string_view> direction;
  bool hasNumbering = false;  // a "w:numPr" is present
  std::optional<std::string> numId;
  long level = 0;
};

ParagraphLayer readParagraphLayer(const MarkupNode& pPr);

// What the body refers to; the parts themselves outlive the reader.
struct DocumentDefinitions {
  const StyleSheet& styles;
  const Numbering& numbering;
  const HyperlinkTargets& hyperlinks;
};

class BodyReader {
 public:
  BodyReader(DocumentDefinitions definitions, ConversionState& state)
      : definitions_(definitions), state_(state) {}

  // The paragraphs of the body, at least one; trailing empty ones removed.
  std::vector<model::Value> read(const MarkupNode& body);

 private:
  // A Word paragraph style as this reader applies it.
  struct ParagraphStyle {
    std::optional<std::string> builtIn;           // the classified built-in style
    std::vector<ParagraphLayer> paragraphLayers;  // "w:pPr" of the chain, oldest first
    PropertyLayers baseRunLayers;                 // "w:rPr" of the chain when it does not classify
  };

  // Where the runs of a paragraph go, and what they inherit.
  struct ContentContext {
    const PropertyLayers* baseRunLayers;
    std::optional<std::string> link;
    FieldState* fields;
    ParagraphText* text;
  };

  const ParagraphStyle& paragraphStyle(std::string_view styleId);
  const PropertyLayers& characterStyleLayers(std::string_view styleId);
  // Style properties are indexed once, however many runs they apply to.
  const PropertyElement* runLayer(const MarkupNode& rPr);
  const ParagraphStyle& styleOf(const MarkupNode& paragraph);

  void readBlocks(const MarkupNode& container);
  void readParagraph(const MarkupNode& paragraph);
  void readTable(const MarkupNode& table);
  void readCellBlocks(const MarkupNode& container, ParagraphText& text, std::size_t cellStart);
  void readCellParagraph(const MarkupNode& paragraph, ParagraphText& text);
  void readContent(const MarkupNode& parent, const ContentContext& context);
  void readRun(const MarkupNode& run, const ContentContext& context);

  DocumentDefinitions definitions_;
  ConversionState& state_;
  std::vector<model::Value> paragraphs_;
  std::unordered_map<std::string, ParagraphStyle> paragraphStyles_;
  std::unordered_map<std::string, PropertyLayers> characterStyles_;
  std::unordered_map<const MarkupNode*, PropertyElement> runLayers_;
};

}  // namespace brisle::import::docx
