/*
 * Builds small Quill text streams in memory, reads them with readQuillText and checks the
 * paragraphs, runs, stories and report entries that come out. A test usually puts parts together
 * with buildQuill or textWithRuns, passes the bytes to readWith, and looks at the result through
 * onlyStory, runTexts and entry. Some tests lower one budget counter, and others overwrite bytes
 * of a finished stream to make its offsets or counts wrong. Those overwrites rely on the exact
 * byte layout in quill_builder.h, so a change to that layout has to be carried into the position
 * sums here.
 */
#include "brisle/import/pub/pub_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brisle/model/text.h"
#include "quill_builder.h"

namespace brisle::import {
namespace {

using namespace testing;
using model::Value;

// Keeps the text and its finished report together, so that a test can check both after the builder
// and the budget of readWith are gone.
struct ReadResult {
  PubText text;
  ImportReport report;
};

// Reads a stream with fixed answers for the two lookups: slot 3 gives a scheme colour and other
// slots null, object 5 gives the id "9" and other objects nothing. Tests that expect a resolved or
// an unresolved object depend on these numbers.
ReadResult readWith(const Bytes& stream,
                    ImportBudget::Limits limits = ImportBudget::defaultLimits()) {
  ImportReportBuilder report;
  ImportBudget budget(report, limits);
  PubTextContext context{[](std::uint32_t slot) -> Value {
                           if (slot == 3) return Value::object({{"space", "scheme"}, {"slot", 3}});
                           return nullptr;
                         },
                         [](std::uint32_t objectId) -> std::optional<std::string> {
                           if (objectId == 5) return "9";
                           return std::nullopt;
                         },
                         report, budget};
  // The report stays empty here and is built on the next line, because the read adds its entries
  // through the context; building it earlier would lose them.
  ReadResult result{readQuillText(stream, context), {}};
  result.report = report.build();
  return result;
}

// Finds the first entry with the code, or null when nothing was reported under it. The pointer
// leads into the result's own report, so it must not be used after that result is gone.
const ReportEntry* entry(const ReadResult& result, const std::string& code) {
  for (const auto& e : result.report.entries) {
    if (e.code == code) return &e;
  }
  return nullptr;
}

// Collects the run texts in order, so that one comparison checks the number of runs, their order
// and their content.
std::vector<std::string> runTexts(const Value& paragraph) {
  std::vector<std::string> texts;
  for (const auto& run : paragraph["runs"].elements())
    texts.push_back(run["text"].asString());
  return texts;
}

// Returns the paragraphs of the single story by reference, so the result has to outlive them. Any
// other number of stories records a failure and gives an empty list; the fatal gtest assertions
// cannot be used here, as they need a function that returns void.
const std::vector<Value>& onlyStory(const ReadResult& result) {
  // Static, so that the reference returned on failure still points to a living list.
  static const std::vector<Value> none;
  if (result.text.stories.size() != 1) {
    ADD_FAILURE() << "stories: " << result.text.stories.size();
    return none;
  }
  return result.text.stories.begin()->second.paragraphs;
}

// A stream of the text with one character run page.
Bytes textWithRuns(const std::u16string& text, const std::vector<RunSpec>& runs,
                   std::vector<QuillPartSpec> extra = {}) {
  std::vector<QuillPartSpec> parts = {{"TEXT", 0, utf16(text)}};
  // TEXT and FDPC make two parts, and each extra part adds a directory entry that pushes the text
  // back by 24 bytes. With one extra part the text starts at textOffset(3) = 24 + 8 + 72 = 104; a
  // wrong count here would shift every run end.
  const std::size_t partCount = 2 + extra.size();
  parts.push_back({"FDPC", 0, runPage(textOffset(partCount), runs)});
  for (auto& part : extra)
    parts.push_back(std::move(part));
  return buildQuill(parts);
}

// Data for a "FONT" part: an offset table whose items are length-prefixed names.
Bytes fontPart(const std::vector<std::u16string>& names) {
  std::vector<Bytes> items;
  for (const auto& name : names)
    items.push_back(stringItem(name));
  return offsetTable(items);
}

// The carriage return separates the paragraphs and is not part of either text. Without formatting
// parts the style ids are null, no default style is set and nothing is reported.
TEST(PubText, CarriageReturnsSplitParagraphsWithoutFormatting) {
  const auto result = readWith(buildQuill({{"TEXT", 0, utf16(u"Hello\rWorld")}}));
  const auto& paragraphs = onlyStory(result);
  ASSERT_EQ(paragraphs.size(), 2u);
  for (const auto& paragraph : paragraphs) {
    EXPECT_TRUE(paragraph["styleId"].isNull());
    EXPECT_EQ(paragraph["runs"].size(), 1u);
    EXPECT_TRUE(paragraph["runs"][0]["styleId"].isNull());
    EXPECT_FALSE(paragraph["runs"][0].has("field"));
  }
  EXPECT_EQ(runTexts(paragraphs[0]), std::vector<std::string>{"Hello"});
  EXPECT_EQ(runTexts(paragraphs[1]), std::vector<std::string>{"World"});
  EXPECT_TRUE(result.report.entries.empty());
  EXPECT_FALSE(result.text.defaultParagraphStyleId.has_value());
}

// A paragraph without characters still has one run with an empty text, so code that takes the
// first run finds one. "\r\rx" gives "", "" and "x".
TEST(PubText, EmptyParagraphsKeepOneEmptyRun) {
  const auto result = readWith(buildQuill({{"TEXT", 0, utf16(u"\r\rx")}}));
  const auto& paragraphs = onlyStory(result);
  ASSERT_EQ(paragraphs.size(), 3u);
  EXPECT_EQ(runTexts(paragraphs[0]), std::vector<std::string>{""});
  EXPECT_EQ(runTexts(paragraphs[1]), std::vector<std::string>{""});
  EXPECT_EQ(runTexts(paragraphs[2]), std::vector<std::string>{"x"});
}

// Losing one part does not stop the others: fonts are still read when the text is absent, and the
// text is still read when the header is wrong. Both cases leave an entry in the report.
TEST(PubText, MissingPartsAreReported) {
  const auto noText = readWith(buildQuill({{"FONT", 0, fontPart({u"Arial"})}}));
  EXPECT_TRUE(noText.text.stories.empty());
  ASSERT_NE(entry(noText, "text.quill.noText"), nullptr);
  EXPECT_EQ(entry(noText, "text.quill.noText")->severity, ReportSeverity::Dropped);
  EXPECT_EQ(noText.text.fonts, std::vector<std::string>{"Arial"});

  const auto badHeader = readWith(buildQuill({{"TEXT", 0, utf16(u"x")}}, false));
  ASSERT_NE(entry(badHeader, "text.quill.header"), nullptr);
  EXPECT_EQ(entry(badHeader, "text.quill.header")->message,
            "The text stream has an unexpected header; text may be incomplete.");
  EXPECT_EQ(badHeader.text.stories.size(), 1u);
}

// "ZZZZ" ends up in the unknown list while "BTEP" does not, so the reader recognises that name.
// Neither of them adds a report entry.
TEST(PubText, UnknownPartsAreListedNotReported) {
  const auto result =
      readWith(buildQuill({{"TEXT", 0, utf16(u"x")}, {"ZZZZ", 0, {1, 2}}, {"BTEP", 0, {1, 2}}}));
  EXPECT_EQ(result.text.unknown, std::vector<std::string>{"ZZZZ"});
  EXPECT_TRUE(result.report.entries.empty());
}

TEST(PubText, ControlCharactersBecomeSpecialCharactersOrAreRemoved) {
  struct Case {
    std::u16string input;
    std::string text;
  };
  // The literals are split after a hex escape because the escape takes every hex digit that
  // follows: "\x000Eb" would be read as one number instead of U+000E and "b". The last two cases
  // show that a surrogate pair becomes one character, while a surrogate without its partner
  // becomes U+FFFD.
  const std::vector<Case> cases = {
      {u"a\tb", "a\tb"},
      {u"a\nb", "a\u2028b"},
      {u"a\vb", "a\u2028b"},
      {u"a\fb", "a\fb"},
      {u"a\x000E"
       u"b",
       "a\vb"},
      {u"a\x001E"
       u"b",
       "a\u2011b"},
      {u"a\x001F"
       u"b",
       "a\u00ADb"},
      {u"a\x0001"
       u"b\x007F"
       u"c\x0002",
       "abc"},
      {u"\xD83D\xDE00", "\U0001F600"},
      {u"a\xD800"
       u"b\xDC00",
       "a\uFFFDb\uFFFD"},
  };
  for (const auto& c : cases) {
    const auto result = readWith(buildQuill({{"TEXT", 0, utf16(c.input)}}));
    const auto& paragraphs = onlyStory(result);
    ASSERT_EQ(paragraphs.size(), 1u);
    EXPECT_EQ(model::paragraphText(paragraphs[0]), c.text);
  }
  // Three characters are removed here, from two paragraphs, but the entry counts one: the count
  // does not follow the number of characters.
  const auto removed = readWith(buildQuill({{"TEXT", 0,
                                             utf16(u"\x0001"
                                                   u"a\x0001"
                                                   u"b\r\x0003")}}));
  const ReportEntry* control = entry(removed, "text.controlChar");
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->count, 1u);
  EXPECT_EQ(control->message, "Some unsupported control characters in text were removed.");
}

// The twelve characters are split as 5 + 7, and the ids are matched to the lengths by position: 7
// gets "Hello" and 8 gets " World!". The third id has no length, which is reported as a count
// mismatch and creates no story.
TEST(PubText, StoriesFollowLengthsAndIds) {
  const auto result = readWith(buildQuill({{"TEXT", 0, utf16(u"Hello World!")},
                                           {"STRS", 0, storyLengths({5, 7})},
                                           {"SYID", 0, storyIds({7, 8, 9})}}));
  ASSERT_EQ(result.text.stories.size(), 2u);
  EXPECT_EQ(model::paragraphText(result.text.stories.at(7).paragraphs[0]), "Hello");
  EXPECT_EQ(model::paragraphText(result.text.stories.at(8).paragraphs[0]), " World!");
  ASSERT_NE(entry(result, "text.quill.storyCount"), nullptr);
  EXPECT_EQ(entry(result, "text.quill.orphanText"), nullptr);
}

// Without an id part the stories are numbered from 0. The lengths 2, 0 and 2 use up "abcd", so
// "ef" belongs to no story and is reported.
TEST(PubText, StoriesWithoutIdsAreNumberedAndLeftoverTextIsReported) {
  const auto result =
      readWith(buildQuill({{"TEXT", 0, utf16(u"abcdef")}, {"STRS", 0, storyLengths({2, 0, 2})}}));
  ASSERT_EQ(result.text.stories.size(), 3u);
  EXPECT_EQ(model::paragraphText(result.text.stories.at(0).paragraphs[0]), "ab");
  // An empty story still has one empty paragraph.
  ASSERT_EQ(result.text.stories.at(1).paragraphs.size(), 1u);
  EXPECT_EQ(runTexts(result.text.stories.at(1).paragraphs[0]), std::vector<std::string>{""});
  ASSERT_NE(entry(result, "text.quill.orphanText"), nullptr);

  // Only NUL characters left over are not text.
  const auto padded = readWith(buildQuill(
      {{"TEXT", 0, utf16(std::u16string(u"ab\0\0", 4))}, {"STRS", 0, storyLengths({2})}}));
  EXPECT_EQ(entry(padded, "text.quill.orphanText"), nullptr);
}

TEST(PubText, StoryTablesAreCapped) {
  // A length table claiming four billion stories, its lengths outside the
  // stream: as many empty stories as a table may hold, then the text is
  // left over.
  Bytes lengths = storyLengths({});
  // Overwrites the count, which storyLengths wrote as 0.
  setU32(lengths, 0, 0xFFFFFFFF);
  setU32(lengths, 4, 0x7FFFFFF0);
  const auto result = readWith(buildQuill({{"TEXT", 0, utf16(u"ab")}, {"STRS", 0, lengths}}));
  // The cap is 100000 stories, numbered 0 to 99999; without it the claimed count would drive the
  // amount of memory used.
  EXPECT_EQ(result.text.stories.size(), 100000u);
  EXPECT_EQ(result.text.stories.at(99999).paragraphs.size(), 1u);
  EXPECT_NE(entry(result, "text.quill.orphanText"), nullptr);
}

// A field can come from two places. The TOKN keys 0 and 2 mark characters 0 to 2, "#9", as a page
// number, and the property block with id 0 on the last run marks "x" as another kind of field. The
// run " p " between them, characters 2 to 5, has neither.
TEST(PubText, FieldRangesAndFieldCharactersBecomeFieldRuns) {
  const Bytes field = propertyList({u32Block(0, 5)});
  const auto result =
      readWith(textWithRuns(u"#9 p x", {{2, std::nullopt}, {5, std::nullopt}, {6, field}},
                            {{"TOKN", 0, keyPart({0, 2})}}));
  const auto& paragraphs = onlyStory(result);
  ASSERT_EQ(paragraphs.size(), 1u);
  const Value& runs = paragraphs[0]["runs"];
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0]["text"].asString(), "#9");
  EXPECT_EQ(runs[0]["field"].asString(), "pageNumber");
  EXPECT_EQ(runs[1]["text"].asString(), " p ");
  EXPECT_FALSE(runs[1].has("field"));
  EXPECT_EQ(runs[2]["text"].asString(), "x");
  EXPECT_EQ(runs[2]["field"].asString(), "other");
}

// The text splits into "a", the first object, "b" and the second object, although no run page asks
// for these breaks. The object at position 1 resolves through id 5 to "9"; the one at position 3
// keeps its character and its run but gets no id, and is counted once as unresolved.
TEST(PubText, InlineObjectsGetRunsOfTheirOwn) {
  const auto result = readWith(buildQuill({{"TEXT", 0,
                                            utf16(u"a\xFFFC"
                                                  u"b\xFFFC")},
                                           {"EOBJ", 0, keyPart({1, 3}, {5, 6})}}));
  const auto& paragraphs = onlyStory(result);
  ASSERT_EQ(paragraphs.size(), 1u);
  const Value& runs = paragraphs[0]["runs"];
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[1]["text"].asString(), "\uFFFC");
  EXPECT_EQ(runs[1]["inlineShapeId"].asString(), "9");
  EXPECT_FALSE(runs[3].has("inlineShapeId"));
  const ReportEntry* unresolved = entry(result, "text.inlineObject.unresolved");
  ASSERT_NE(unresolved, nullptr);
  EXPECT_EQ(unresolved->count, 1u);
}

// Cell ends are character positions, translated to paragraph indexes. The carriage returns at 2, 4
// and 5 end paragraphs 0, 1 and 2, the last of these being empty. Position 99 lies past the nine
// characters and yields the last paragraph, 3.
TEST(PubText, TableCellEndsNameTheParagraphsThatEndCells) {
  const auto result = readWith(
      buildQuill({{"TEXT", 0, utf16(u"ab\rc\r\rdef")}, {"TCD ", 0, cellEndsPart({2, 4, 5, 99})}}));
  ASSERT_EQ(result.text.stories.size(), 1u);
  const auto& story = result.text.stories.at(0);
  ASSERT_EQ(story.paragraphs.size(), 4u);
  ASSERT_TRUE(story.tableCellEnds.has_value());
  EXPECT_EQ(*story.tableCellEnds, (std::vector<std::size_t>{0, 1, 2, 3}));
}

TEST(PubText, BudgetCutsTextAndPropertyBlocks) {
  auto limits = ImportBudget::defaultLimits();
  // The limits are indexed by the counter's number, hence the cast.
  limits[static_cast<std::size_t>(BudgetCounter::TextChars)] = 3;
  const auto cut = readWith(buildQuill({{"TEXT", 0, utf16(u"abcdef")}}), limits);
  EXPECT_EQ(model::paragraphText(onlyStory(cut)[0]), "abc");
  EXPECT_NE(entry(cut, "limits.textChars"), nullptr);

  limits = ImportBudget::defaultLimits();
  // With one block granted, the first block of the first list is used up by id 2, and id 3, which
  // would set italic, is no longer read.
  limits[static_cast<std::size_t>(BudgetCounter::PropertyBlocks)] = 1;
  const Bytes list = propertyList({flagBlock(2), flagBlock(3)});
  const auto blocks =
      readWith(textWithRuns(u"ab", {{1, list}, {2, propertyList({flagBlock(3)})}}), limits);
  EXPECT_NE(entry(blocks, "limits.propertyBlocks"), nullptr);
  const Value& runs = onlyStory(blocks)[0]["runs"];
  ASSERT_GE(runs.size(), 1u);
  EXPECT_FALSE(runs[0]["props"].has("italic"));
}

TEST(PubText, ListsSharedByRunsAreParsedOnce) {
  // Forty runs on one page point at one list of one block: a budget of two
  // blocks suffices when the list is read once.
  std::u16string text;
  std::vector<RunSpec> runs;
  for (std::uint32_t i = 1; i <= 40; ++i) {
    text += i % 2 == 0 ? u'a' : u'b';
    runs.push_back({i, std::nullopt});
  }
  Bytes stream = textWithRuns(text, runs);
  // Every run refers to the list of the first run.
  const std::size_t page = textOffset(2) + 2 * text.size();
  const Bytes list = propertyList({flagBlock(2)});
  // The first free byte behind 40 run ends of four bytes and 40 list offsets of two: 8 + 240 =
  // 248, counted from the start of the page.
  const std::size_t listAt = 8 + 6 * runs.size();
  for (std::size_t b = 0; b < list.size(); ++b)
    stream[page + listAt + b] = list[b];
  for (std::size_t i = 0; i < runs.size(); ++i) {
    // The list offsets follow the run ends, so that of run i is at 8 + 160 + 2 * i in the page.
    // They all receive the same value, 248.
    setU16(stream, page + 8 + 4 * runs.size() + 2 * i, static_cast<std::uint32_t>(listAt));
  }
  auto limits = ImportBudget::defaultLimits();
  limits[static_cast<std::size_t>(BudgetCounter::PropertyBlocks)] = 2;
  const auto result = readWith(stream, limits);
  EXPECT_EQ(entry(result, "limits.propertyBlocks"), nullptr);
  const Value& merged = onlyStory(result)[0]["runs"];
  // Neighbouring runs with equal properties are joined, so the forty runs come out as one.
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_TRUE(merged[0]["props"]["bold"].isTrue());
}

// Three runs on two pages meet a budget of one. The bold runs, the second on the first page and
// the one on the second page, are both refused, so nothing in the paragraph is bold.
TEST(PubText, RunBudgetStopsAtThePageThatRanOut) {
  const Bytes bold = propertyList({flagBlock(2)});
  std::vector<QuillPartSpec> parts = {{"TEXT", 0, utf16(u"abcd")}};
  parts.push_back({"FDPC", 0, runPage(textOffset(3), {{1, std::nullopt}, {2, bold}})});
  parts.push_back({"FDPC", 1, runPage(textOffset(3), {{4, bold}})});
  auto limits = ImportBudget::defaultLimits();
  limits[static_cast<std::size_t>(BudgetCounter::Runs)] = 1;
  const auto result = readWith(buildQuill(parts), limits);
  EXPECT_NE(entry(result, "limits.runs"), nullptr);
  // Only the first run was granted: the rest of the text has no formatting.
  const Value& runs = onlyStory(result)[0]["runs"];
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0]["props"].empty());
}

TEST(PubText, MalformedPropertyListsAreReported) {
  // A block whose type is unknown cannot be stepped over.
  const Bytes broken = propertyList({flagBlock(2), Bytes{3, 0x33}, flagBlock(4)});
  const auto result = readWith(textWithRuns(u"ab", {{2, broken}}));
  ASSERT_NE(entry(result, "text.quill.malformed"), nullptr);
  EXPECT_TRUE(onlyStory(result)[0]["runs"][0]["props"]["bold"].isTrue());

  // An unknown type as the very last byte loses nothing.
  Bytes lastByte = propertyList({flagBlock(2)});
  lastByte.push_back(9);
  lastByte.push_back(0x33);
  // The length at the front has to grow from 6 to 8 with the two added bytes; otherwise they would
  // lie outside the list and the case would not be tested.
  setU32(lastByte, 0, static_cast<std::uint32_t>(lastByte.size()));
  EXPECT_EQ(entry(readWith(textWithRuns(u"ab", {{2, lastByte}})), "text.quill.malformed"), nullptr);
}

TEST(PubText, DirectoryLoopsEnd) {
  Bytes stream = buildQuill({{"TEXT", 0, utf16(u"x")}});
  // Byte 28 holds the position of the next directory block, which buildQuill fills with
  // 0xFFFFFFFF. Pointing it back at the block itself makes a loop, and a reader that followed it
  // without a check would never return.
  setU32(stream, QUILL_DIRECTORY + 4, static_cast<std::uint32_t>(QUILL_DIRECTORY));
  const auto result = readWith(stream);
  EXPECT_EQ(model::paragraphText(onlyStory(result)[0]), "x");
}

TEST(PubText, ReadsOutsideTheStreamAreEmpty) {
  Bytes stream = buildQuill({{"TEXT", 0, utf16(u"abc")}, {"STRS", 0, storyLengths({3})}});
  // Lengths beyond the stream's end are cut, offsets beyond it ignored.
  setU32(stream, QUILL_DIRECTORY + 8 + 20, 0x7FFFFFFF);
  // The offset field of the second entry. With its length table out of reach, the text becomes one
  // story with the number 0.
  setU32(stream, QUILL_DIRECTORY + 8 + 24 + 16, 0xFFFFFF00);
  const auto result = readWith(stream);
  ASSERT_EQ(result.text.stories.size(), 1u);
  EXPECT_EQ(model::paragraphText(result.text.stories.at(0).paragraphs[0]), "abc");
  // Cuts the stream at every seventh byte, so that it ends inside the header, the directory and
  // the parts in turn. Nothing is compared; the reads just have to return without a crash or an
  // exception.
  for (std::size_t cut = 0; cut < stream.size(); cut += 7) {
    const Bytes prefix(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut));
    readWith(prefix);
  }
}

}  // namespace
}  // namespace brisle::import
