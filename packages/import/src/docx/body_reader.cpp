/*
 * Turns the body of a WordprocessingML document into a flat list of paragraph values. Blocks are
 * walked in document order: a paragraph gets its properties from its style's layers and then its
 * own, while a table row becomes one paragraph of tab-separated cells. Both routes pass their
 * inline content through readContent and readRun, which append text with its run properties and
 * link to a shared ParagraphText. Style lookups are cached in the reader, and content it cannot
 * represent is reported as warnings through the shared state.
 */
#include "docx/body_reader.h"

#include <algorithm>
#include <initializer_list>

#include "brisle/import/docx/docx.h"
#include "brisle/import/text_import.h"
#include "brisle/model/text.h"
#include "brisle/model/unicode/utf.h"
#include "docx/wordml.h"

namespace brisle::import::docx {
namespace {

constexpr std::string_view LINE_BREAK_TEXT = "\xE2\x80\xA8";      // U+2028
constexpr std::string_view NON_BREAKING_HYPHEN = "\xE2\x80\x91";  // U+2011
constexpr std::string_view SOFT_HYPHEN_TEXT = "\xC2\xAD";         // U+00AD
constexpr double LIST_INDENT_STEP = 14;                           // pt per list level

bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Containers whose content is read as if it stood in their place.
bool isTransparentBlock(std::string_view name) {
  return isOneOf(name, {"w:customXml", "w:ins"});
}

// Names absent from this list and from readContent are passed over with their content; that is how
// text inside "w:del" and "w:moveFrom" stays out of the result.
bool isTransparentInline(std::string_view name) {
  return isOneOf(
      name, {"w:ins", "w:moveTo", "w:smartTag", "w:fldSimple", "w:customXml", "w:bdo", "w:dir"});
}

// Text of "w:t" as run text: a paragraph has no line ends of its own, and
// control characters other than tab and the column and frame breaks have
// no meaning in a story.
void appendRunText(std::string& out, std::string_view text) {
  for (const char c : text) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control
    // characters below 0x20 without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n' || c == '\r') {
      out.push_back(' ');
    } else if ((byte < 0x20 && c != '\t' && c != '\v' && c != '\f') || byte == 0x7F) {
      continue;
    } else {
      out.push_back(c);
    }
  }
}

// "w:sym": a hexadecimal character code; codes F000-F0FF are symbol-font
// codes of the low byte.
void appendSymbol(std::string& out, const MarkupNode& symbol) {
  const std::string* code = symbol.attr("w:char");
  // Six hexadecimal digits reach past U+10FFFF yet cannot overflow the 32-bit value built below.
  if (!code || code->empty() || code->size() > 6) return;
  char32_t value = 0;
  for (const char c : *code) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return;
    value = value * 16 + static_cast<char32_t>(digit);
  }
  // F0B7 becomes B7 and is written as U+00B7; the symbol font itself plays no part here.
  if (value >= 0xF000 && value <= 0xF0FF) value -= 0xF000;
  if (value > 0x10FFFF || model::unicode::isHighSurrogate(value) ||
      model::unicode::isLowSurrogate(value)) {
    return;
  }
  std::string character;
  model::unicode::appendUtf8(character, value);
  // The subtraction above can produce a control code, so the character goes through the same
  // filter as ordinary text: F00A ends up as a space.
  appendRunText(out, character);
}

// A break of another or no type becomes U+2028, which keeps both sides in one paragraph.
std::string_view breakText(const MarkupNode& lineBreak) {
  const std::string* type = lineBreak.attr("w:type");
  if (type && *type == "page") return "\f";
  if (type && *type == "column") return "\v";
  return LINE_BREAK_TEXT;
}

// Searches at any depth, since the branches of "mc:AlternateContent" wrap their pictures in
// further elements.
bool holdsPicture(const MarkupNode& node) {
  for (const MarkupNode& child : node.children) {
    if (!child.isElement()) continue;
    if (isOneOf(child.name, {"w:drawing", "w:pict", "w:object"}) || holdsPicture(child))
      return true;
  }
  return false;
}

// The list a paragraph's "w:numPr" elements ask for: the last one decides
// the level; a "w:numPr" that gives only a level keeps the instance named
// before it (a paragraph refining the level of its style's list).
struct ListReference {
  std::optional<std::string> numId;
  long level = 0;
};

// Lays one layer over the result so far: what the layer sets replaces the earlier value, what it
// leaves unset stays. Callers must therefore apply the strongest layer last.
void applyParagraphLayer(const ParagraphLayer& layer, model::Value& props, ListReference& list) {
  if (!layer.align.empty()) props = props.with("align", layer.align);
  if (layer.direction) props = props.with("direction", *layer.direction);
  if (layer.hasNumbering) {
    if (layer.numId) list.numId = layer.numId;
    // The level is replaced even if the layer names no instance: a style with list 3 at level 0
    // and a paragraph giving just level 2 end as list 3, level 2.
    list.level = layer.level;
  }
}

// Tells whether a list may take over the paragraph's style. Other built-in styles keep their id
// even when the paragraph is numbered.
bool isListOrNormal(const std::optional<std::string>& styleId) {
  return !styleId || *styleId == "ps_normal" || *styleId == "ps_bullet" || *styleId == "ps_number";
}

}  // namespace

ParagraphLayer readParagraphLayer(const MarkupNode& pPr) {
  ParagraphLayer layer;
  // An unknown alignment value leaves align empty, so the inherited one survives.
  if (const std::string* jc = childValue(&pPr, "w:jc")) {
    if (*jc == "left" || *jc == "start") layer.align = "start";
    if (*jc == "right" || *jc == "end") layer.align = "end";
    if (*jc == "center") layer.align = "center";
    if (*jc == "both" || *jc == "lowKashida" || *jc == "mediumKashida" || *jc == "highKashida")
      layer.align = "justify";
    if (*jc == "distribute") layer.align = "justifyAll";
  }
  // An element that is switched off must still yield "ltr", or it could not cancel "rtl" from an
  // earlier layer.
  if (const MarkupNode* bidi = pPr.child("w:bidi")) layer.direction = isOn(*bidi) ? "rtl" : "ltr";
  if (const MarkupNode* numPr = pPr.child("w:numPr")) {
    layer.hasNumbering = true;
    if (const std::string* numId = childValue(numPr, "w:numId")) layer.numId = *numId;
    const std::string* level = childValue(numPr, "w:ilvl");
    const std::optional<long> number = level ? parseSmallInteger(*level) : std::nullopt;
    // A missing or unparsable level counts as 0, a negative one is raised to 0, and a large one is
    // cut to MAX_LIST_LEVEL.
    layer.level = std::clamp(number.value_or(0), 0L, MAX_LIST_LEVEL);
  }
  return layer;
}

// Fields nest, so the stack holds one flag per open field and instructionParts_ counts those still
// in their instruction part. With a field inside another's instruction, the count goes 1, 2, then
// 1 at the inner separator, stays 1 at the inner end, and reaches 0 at the outer separator.
void FieldState::begin() {
  inInstruction_.push_back(true);
  ++instructionParts_;
}

void FieldState::separate() {
  // A stray or repeated separator is ignored; otherwise the count would drop twice for one field.
  if (inInstruction_.empty() || !inInstruction_.back()) return;
  inInstruction_.back() = false;
  --instructionParts_;
}

void FieldState::end() {
  if (inInstruction_.empty()) return;
  // A field may end without a separator, and its share of the count must then be released here.
  if (inInstruction_.back()) --instructionParts_;
  inInstruction_.pop_back();
}

std::vector<model::Value> BodyReader::read(const MarkupNode& body) {
  readBlocks(body);
  // Trailing empty paragraphs are dropped, but the first stays even if empty. Together with the
  // next step this means the result holds at least one paragraph.
  while (paragraphs_.size() > 1 && model::paragraphLength(paragraphs_.back()) == 0)
    paragraphs_.pop_back();
  if (paragraphs_.empty()) {
    ParagraphText empty(state_);
    paragraphs_.push_back(
        empty.build(std::nullopt, model::Value::object(), model::Value::object()));
  }
  return std::move(paragraphs_);
}

const BodyReader::ParagraphStyle& BodyReader::paragraphStyle(std::string_view styleId) {
  const std::string key(styleId);
  if (const auto found = paragraphStyles_.find(key); found != paragraphStyles_.end())
    return found->second;
  const std::vector<const StyleDefinition*> chain = definitions_.styles.chain(styleId);
  ParagraphStyle style;
  style.builtIn = classifyParagraphStyle(styleId, chain);
  // The chain is read from its far end, so the layers of its front members come last and win when
  // they are applied in order.
  for (auto member = chain.rbegin(); member != chain.rend(); ++member) {
    if ((*member)->paragraphProperties)
      style.paragraphLayers.push_back(readParagraphLayer(*(*member)->paragraphProperties));
    // A style recognised as built-in contributes no run layers, so its paragraphs start from an
    // empty base.
    if (!style.builtIn && (*member)->runProperties)
      style.baseRunLayers.push_back(runLayer(*(*member)->runProperties));
  }
  return paragraphStyles_.emplace(key, std::move(style)).first->second;
}

// Collects the run layers of a character style in the same order as for paragraph styles and
// caches them by id, including an empty result.
const PropertyLayers& BodyReader::characterStyleLayers(std::string_view styleId) {
  const std::string key(styleId);
  if (const auto found = characterStyles_.find(key); found != characterStyles_.end())
    return found->second;
  const std::vector<const StyleDefinition*> chain = definitions_.styles.chain(styleId);
  PropertyLayers layers;
  for (auto member = chain.rbegin(); member != chain.rend(); ++member) {
    if ((*member)->runProperties) layers.push_back(runLayer(*(*member)->runProperties));
  }
  return characterStyles_.emplace(key, std::move(layers)).first->second;
}

// The cache is keyed by the node's address, so the style markup must stay in place while the
// reader is in use. Callers keep the returned pointers in their layer lists, so the elements of
// runLayers_ must not move as it grows.
const PropertyElement* BodyReader::runLayer(const MarkupNode& rPr) {
  const auto found = runLayers_.find(&rPr);
  if (found != runLayers_.end()) return &found->second;
  return &runLayers_.emplace(&rPr, runPropertyLayer(rPr)).first->second;
}

// Paragraphs that name no style are looked up under an empty id and so share one cache entry.
const BodyReader::ParagraphStyle& BodyReader::styleOf(const MarkupNode& paragraph) {
  const std::string* styleId = childValue(paragraph.child("w:pPr"), "w:pStyle");
  return paragraphStyle(styleId ? std::string_view(*styleId) : std::string_view());
}

void BodyReader::readBlocks(const MarkupNode& container) {
  for (const MarkupNode& child : container.children) {
    // Checked before each child, so once the text budget is spent the walk ends here and in the
    // enclosing calls.
    if (state_.textExhausted()) return;
    if (!child.isElement()) continue;
    if (child.name == "w:p") {
      readParagraph(child);
    } else if (child.name == "w:tbl") {
      readTable(child);
    } else if (child.name == "w:sdt") {
      if (const MarkupNode* content = child.child("w:sdtContent")) readBlocks(*content);
    } else if (isTransparentBlock(child.name)) {
      readBlocks(child);
    }
  }
}

// Settles properties and list membership first, then reads the text, because the search for a
// typed list marker needs both the finished text and the knowledge that no style was found.
void BodyReader::readParagraph(const MarkupNode& paragraph) {
  const MarkupNode* ownProperties = paragraph.child("w:pPr");
  const ParagraphStyle& style = styleOf(paragraph);
  model::Value props = model::Value::object();
  ListReference list;
  for (const ParagraphLayer& layer : style.paragraphLayers)
    applyParagraphLayer(layer, props, list);
  if (ownProperties) applyParagraphLayer(readParagraphLayer(*ownProperties), props, list);

  std::optional<std::string> styleId = style.builtIn;
  // An instance id of "0" means no list, which lets a paragraph leave the list of its style.
  if (list.numId && *list.numId != "0" && isListOrNormal(styleId)) {
    const ListLevel* level = definitions_.numbering.level(*list.numId, list.level);
    // A reference to a level that is not defined falls back to a bullet, which needs no number
    // format.
    const bool bullet = !level || level->format == "bullet";
    styleId = bullet ? "ps_bullet" : "ps_number";
    if (!bullet) {
      model::Value listRecord = numberedListSpec(*level);
      if (!listRecord.isNull()) props = props.with("list", std::move(listRecord));
    }
    if (list.level > 0)
      props = props.with("indentStart", LIST_INDENT_STEP * static_cast<double>(list.level + 1));
  }

  ParagraphText text(state_);
  FieldState fields;
  readContent(paragraph, ContentContext{&style.baseRunLayers, std::nullopt, &fields, &text});
  // Real list paragraphs that began without a style have one by now, so their text is not
  // searched. For the rest, a recognised marker is cut from the text, since the list style takes
  // its place.
  if (!styleId) {
    if (const auto marker = detectTypedList(text.text())) {
      text.removePrefix(marker->length);
      styleId = marker->styleId;
    }
  }
  paragraphs_.push_back(text.build(styleId, props, runProps(style.baseRunLayers)));
}

namespace {

// Rows of a table and cells of a row, also where content controls or
// revisions wrap them.
template <typename Visit>
void forEachTablePart(const MarkupNode& parent, std::string_view partName, Visit&& visit) {
  // The search does not enter a part it has found, so the rows of a table nested in a cell are not
  // mistaken for rows of the outer table.
  for (const MarkupNode& child : parent.children) {
    if (!child.isElement()) continue;
    if (child.name == partName) {
      visit(child);
    } else if (child.name == "w:sdt") {
      if (const MarkupNode* content = child.child("w:sdtContent"))
        forEachTablePart(*content, partName, visit);
    } else if (isTransparentBlock(child.name)) {
      forEachTablePart(child, partName, visit);
    }
  }
}

}  // namespace

void BodyReader::readTable(const MarkupNode& table) {
  state_.warn(WARNING_TABLES_FLATTENED);
  const model::Value plain = model::Value::object();
  forEachTablePart(table, "w:tr", [&](const MarkupNode& row) {
    // This return leaves just the current row; the remaining rows are still visited and skipped
    // the same way.
    if (state_.textExhausted()) return;
    ParagraphText text(state_);
    bool firstCell = true;
    forEachTablePart(row, "w:tc", [&](const MarkupNode& cell) {
      // The tab precedes the cell, so empty cells keep their column: "A", an empty cell and "C"
      // give A, two tabs, C.
      if (!firstCell) text.append("\t", plain, std::nullopt);
      firstCell = false;
      // The size is taken after the tab, so it marks where this cell's own text begins.
      readCellBlocks(cell, text, text.size());
    });
    paragraphs_.push_back(text.build(std::nullopt, plain, plain));
  });
}

void BodyReader::readCellBlocks(const MarkupNode& container, ParagraphText& text,
                                std::size_t cellStart) {
  const model::Value plain = model::Value::object();
  for (const MarkupNode& child : container.children) {
    if (!child.isElement()) continue;
    if (child.name == "w:p") {
      // Paragraphs of a cell are joined by a space, but not before its first text. If the cell
      // starts at size 2 and the text has grown to 4, a space is added; at size 2 none is.
      if (text.size() > cellStart) text.append(" ", plain, std::nullopt);
      readCellParagraph(child, text);
    } else if (child.name == "w:tbl") {
      forEachTablePart(child, "w:tr", [&](const MarkupNode& row) {
        forEachTablePart(row, "w:tc",
                         [&](const MarkupNode& cell) { readCellBlocks(cell, text, cellStart); });
      });
    } else if (child.name == "w:sdt") {
      if (const MarkupNode* content = child.child("w:sdtContent"))
        readCellBlocks(*content, text, cellStart);
    } else if (isTransparentBlock(child.name)) {
      readCellBlocks(child, text, cellStart);
    }
  }
}

// Takes just the run layers from the paragraph's style; alignment, direction and numbering have no
// place inside a row. The field state is new for this paragraph, so a field left open does not
// hide the text of the next one.
void BodyReader::readCellParagraph(const MarkupNode& paragraph, ParagraphText& text) {
  const ParagraphStyle& style = styleOf(paragraph);
  FieldState fields;
  readContent(paragraph, ContentContext{&style.baseRunLayers, std::nullopt, &fields, &text});
}

void BodyReader::readContent(const MarkupNode& parent, const ContentContext& context) {
  for (const MarkupNode& child : parent.children) {
    if (!child.isElement()) continue;
    if (child.name == "w:r") {
      readRun(child, context);
    } else if (child.name == "w:hyperlink") {
      // The link is set on a copy of the context, so it ends with this element. An id without a
      // known target keeps whatever link was already in force.
      ContentContext inner = context;
      if (const std::string* id = child.attr("r:id")) {
        const auto target = definitions_.hyperlinks.find(*id);
        if (target != definitions_.hyperlinks.end()) inner.link = target->second;
      }
      readContent(child, inner);
    } else if (child.name == "w:sdt") {
      if (const MarkupNode* content = child.child("w:sdtContent")) readContent(*content, context);
    } else if (isTransparentInline(child.name)) {
      readContent(child, context);
    } else if (child.name == "m:oMath" || child.name == "m:oMathPara") {
      state_.warn(WARNING_DOCX_EQUATIONS);
    }
  }
}

void BodyReader::readRun(const MarkupNode& run, const ContentContext& context) {
  // Layers run from weak to strong: paragraph style, character style, the run's own properties.
  // The list is a copy because the base is shared by the whole paragraph.
  PropertyLayers layers = *context.baseRunLayers;
  const MarkupNode* ownProperties = run.child("w:rPr");
  if (const std::string* styleId = childValue(ownProperties, "w:rStyle")) {
    const PropertyLayers& styleLayers = characterStyleLayers(*styleId);
    layers.insert(layers.end(), styleLayers.begin(), styleLayers.end());
  }
  // The run's own properties are read once, so they need no index kept.
  std::optional<PropertyElement> ownLayer;
  // The list stores a pointer into ownLayer, which must therefore stay alive until runProps is
  // called at the end.
  if (ownProperties) layers.push_back(&ownLayer.emplace(runPropertyLayer(*ownProperties)));

  FieldState& fields = *context.fields;
  std::string text;
  for (const MarkupNode& child : run.children) {
    if (!child.isElement()) continue;
    const std::string& name = child.name;
    // Field characters come before the showsText test because the separator that makes text
    // visible again arrives while text is hidden. Pictures and notes are also handled earlier, so
    // they give their warning even inside a field instruction.
    if (name == "w:fldChar") {
      const std::string* type = child.attr("w:fldCharType");
      if (type && *type == "begin") fields.begin();
      if (type && *type == "separate") fields.separate();
      if (type && *type == "end") fields.end();
    } else if (name == "w:drawing" || name == "w:pict" || name == "w:object") {
      state_.warn(WARNING_DOCX_PICTURES);
    } else if (name == "mc:AlternateContent") {
      if (holdsPicture(child)) state_.warn(WARNING_DOCX_PICTURES);
    } else if (name == "w:footnoteReference" || name == "w:endnoteReference") {
      state_.warn(WARNING_DOCX_NOTES);
    } else if (!fields.showsText()) {
      continue;
    } else if (name == "w:t") {
      appendRunText(text, child.textContent());
    } else if (name == "w:tab" || name == "w:ptab") {
      text += '\t';
    } else if (name == "w:br") {
      text += breakText(child);
    } else if (name == "w:cr") {
      text += LINE_BREAK_TEXT;
    } else if (name == "w:noBreakHyphen") {
      text += NON_BREAKING_HYPHEN;
    } else if (name == "w:softHyphen") {
      text += SOFT_HYPHEN_TEXT;
    } else if (name == "w:sym") {
      appendSymbol(text, child);
    }
  }
  // A run with no visible text adds nothing; otherwise its pieces go in as one stretch with the
  // same properties and link.
  if (text.empty()) return;
  context.text->append(text, runProps(layers), context.link);
}

}  // namespace brisle::import::docx
