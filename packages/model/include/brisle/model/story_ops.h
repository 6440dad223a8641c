#pragma once

// Editing the text of one story: inserting text and fields, splitting and
// joining paragraphs, deleting ranges, run and paragraph formatting, and
// cutting out or inserting whole paragraph lists.
//
// The operations take the story by reference and replace it with its next
// version, sharing every paragraph they do not touch; the caller writes the
// result back into the publication inside an edit transaction. Positions
// are clamped into the story first, and every paragraph an operation
// touches is left with normalised runs.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/model/text.h"
#include "brisle/model/value.h"

namespace brisle::model {

// The formatting that new text takes instead of its neighbour's.
struct RunFormat {
  Value styleId;                  // string or null
  Value props = Value::object();  // partial CharProps
};

// A change to a partial property record: members to set (nested values are
// replaced whole) and members whose local override is removed, so that the
// value is inherited again.
struct PropsUpdate {
  Value set = Value::object();
  std::vector<std::string> remove;
};

enum class RunStyleHandling : std::uint8_t { Clear, Keep };
enum class ParagraphPropsHandling : std::uint8_t { Clear, Keep };

// The run whose formatting new text at `offset` takes: the first non-field
// run holding the character before the offset; otherwise the first
// non-field run; otherwise the first run.
Value runAt(const Value& paragraph, std::size_t offset);
// A run with the given text formatted like `run` (style, props and link);
// never a field.
Value runLike(const Value& run, std::string_view text);

// Splits the run containing `offset` so that a run starts there and returns
// its index; the run count when the offset is at or past the end.
std::size_t splitRunAt(Value& paragraph, std::size_t offset);

// CR LF and lone CR in `text` end paragraphs like LF. Returns the position
// after the inserted text.
TextPosition insertText(Value& story, TextPosition position, std::string_view text,
                        const std::optional<RunFormat>& format = std::nullopt);
TextPosition insertField(Value& story, TextPosition position, FieldKind kind);
// Returns the start of the new paragraph. At the end of a paragraph a next
// style starts the new paragraph in that style.
TextPosition splitParagraph(Value& story, TextPosition position,
                            const std::optional<std::string>& nextStyleId = std::nullopt);
// Returns the earlier position.
TextPosition deleteRange(Value& story, TextPosition a, TextPosition b);

// `styleId`, when given, is set on the runs too (a string or null).
void setRunProps(Value& story, TextPosition a, TextPosition b, const PropsUpdate& props,
                 const std::optional<Value>& styleId = std::nullopt);
void clearRunFormatting(Value& story, TextPosition a, TextPosition b,
                        RunStyleHandling style = RunStyleHandling::Clear);
// Paragraph indexes in either order, clamped to the story.
void setParagraphProps(Value& story, std::size_t firstPara, std::size_t lastPara,
                       const PropsUpdate& props);
void setParagraphStyle(Value& story, std::size_t firstPara, std::size_t lastPara,
                       const Value& styleId,
                       ParagraphPropsHandling props = ParagraphPropsHandling::Clear);

// Copies of the paragraphs covering the range, the first and last cut to
// it; an array of paragraphs.
Value extractParagraphs(const Value& story, TextPosition a, TextPosition b);
// The first paragraph's text joins the one at the position; the others
// follow with their own style and props, the last taking the text after the
// position. Returns the position after the inserted content.
TextPosition insertParagraphs(Value& story, TextPosition position, const Value& paragraphs);

// The members whose values are equal in every record; {} for none.
Value commonProps(std::span<const Value> records);

}  // namespace brisle::model
