#pragma once

// Layouts for the text geometry tests: real lines set with the built-in
// fonts at hand-chosen line breaks and positions, so that each test shows
// exactly the arrangement it is about (a wrapped line, a slot beside an
// obstacle, a story running through two frames).

#include <cstddef>
#include <string>
#include <vector>

#include "brisle/model/value.h"
#include "brisle/typeset/layout/document_layout.h"
#include "brisle/typeset/shaping/prepared_paragraph.h"

namespace brisle::typeset::testing {

inline constexpr double LINE_HEIGHT = 14;
inline constexpr double BASELINE_OFFSET = 11;

struct TestParagraph {
  std::string text;  // UTF-8
  PreparedParagraph prepared;
};

// 10 pt Noto Sans, left to right.
TestParagraph latinParagraph(const std::string& text);
// Latin text with a Hebrew word in the middle, left to right.
TestParagraph mixedParagraph(const std::string& before, const std::string& hebrew,
                             const std::string& after);
// 10 pt Noto Sans Hebrew, right to left.
TestParagraph hebrewParagraph(const std::string& text);

// Where a line goes: the slot's edges and the top of its row.
struct LinePlace {
  double left = 0;
  double right = 200;
  double top = 0;
  std::size_t column = 0;
  std::size_t slot = 0;
};

// The range [start, end) of paragraph `para`, set flush to its start edge.
LineLayout lineOf(const TestParagraph& paragraph, std::size_t para, std::size_t start,
                  std::size_t end, const LinePlace& place);

// A publication holding one story of these paragraphs.
model::Value publicationWith(const std::string& storyId,
                             const std::vector<TestParagraph>& paragraphs);

FrameLayout frameOf(const std::string& frameId, const std::string& storyId,
                    std::vector<LayoutColumn> columns, std::vector<LineLayout> lines);

// The story's frames filed under their own ids, in chain order.
DocumentLayout layoutOf(const std::string& storyId, std::vector<FrameLayout> frames);

inline constexpr const char* STORY = "story_a";
inline constexpr const char* FRAME = "frame_a";
inline constexpr double COLUMN_X = 10;
inline constexpr double COLUMN_WIDTH = 200;

// The story STORY in the frame FRAME, one column at COLUMN_X:
//   0 "Hello world again", wrapped after "world " (rows at 0 and 14);
//   1 "", one empty line at 28;
//   2 "Line one", LINE_BREAK, "two" (rows at 42 and 56).
struct WrappedStory {
  model::Value doc;
  DocumentLayout layout;
  const LineLayout& line(std::size_t index) const;  // of FRAME, in order
};
WrappedStory wrappedStory();

// The grapheme box starting at the offset.
const GraphemeBox& boxAt(const LineLayout& line, std::size_t start);

}  // namespace brisle::typeset::testing
