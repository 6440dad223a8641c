/*
 * Reads a Publisher text stream into fonts, paragraph styles and stories. Fonts and colours are
 * read first because the property decoder is built from them; the style sheet and the formatting
 * runs then go through that decoder. The stories lie end to end in one text, so the running sum of
 * their lengths says where the next begins, and the same order links them to their ids and their
 * object, field and cell parts. One budget and one PropertyLists serve the whole reading, so the
 * lists are settled at the very end.
 */
#include "brisle/import/pub/pub_text.h"

#include <algorithm>
#include <string>
#include <utility>

#include "brisle/model/text.h"
#include "pub_text/formatting_runs.h"
#include "pub_text/quill_stream.h"
#include "pub_text/story_builder.h"
#include "pub_text/style_sheet.h"
#include "pub_text/text_properties.h"

namespace brisle::import {

namespace {

using namespace quill;

constexpr const char* HEADER_MESSAGE =
    "The text stream has an unexpected header; text may be incomplete.";
constexpr const char* NO_TEXT_MESSAGE = "The document text could not be found.";
constexpr const char* STORY_COUNT_MESSAGE =
    "The text stream lists a different number of stories and story ids; some text may be missing.";
constexpr const char* ORPHAN_TEXT_MESSAGE =
    "Some text in the file does not belong to any text box and was not imported.";
constexpr const char* MALFORMED_MESSAGE = "Some text formatting could not be read and was ignored.";

// A name that is empty after trimming is still added, so that positions in the result match those
// in the font table.
std::vector<std::string> readFonts(const QuillBytes& bytes, const QuillDirectory& directory) {
  std::vector<std::string> fonts;
  const QuillPart* part = directory.first("FONT");
  if (part == nullptr) return fonts;
  for (const auto& item : readOffsetTable(bytes, *part)) {
    std::string name = readStringItem(bytes, item.begin);
    while (!name.empty() && name.back() == '\0')
      name.pop_back();
    fonts.push_back(std::move(name));
  }
  return fonts;
}

// Raw colour values; an entry without a colour gets one no rule resolves,
// so that the indexes of the entries after it stay right.
std::vector<std::uint32_t> readTextColors(const QuillBytes& bytes, const QuillDirectory& directory,
                                          PropertyLists& lists) {
  constexpr std::uint32_t UNRESOLVABLE = 0xFF000000u;
  std::vector<std::uint32_t> colors;
  const QuillPart* part = directory.first("PL  ");
  if (part == nullptr) return colors;
  const std::size_t count = std::min<std::size_t>(bytes.u32(part->offset), MAX_TABLE_ENTRIES);
  std::size_t at = part->offset + 12;
  for (std::size_t i = 0; i < count && at < bytes.size(); ++i) {
    // The length counts its own four bytes. A smaller one cannot be right, and a length of 0 would
    // read the same entry again and again.
    const std::uint32_t length = bytes.u32(at);
    if (length < 4) break;
    const PubBlockList list = lists.read(at);
    const PubBlock* color = field(list, 1);
    colors.push_back(color != nullptr && color->payload == PubPayload::U32 ? color->value
                                                                           : UNRESOLVABLE);
    // Subtracting from the stream size avoids an overflow in at + length. An entry that runs past
    // the end has already given its colour; only the walk stops here.
    if (length > bytes.size() - at) break;
    at += length;
  }
  return colors;
}

std::u16string readText(const QuillBytes& bytes, const QuillPart& part, ImportBudget& budget) {
  // The part holds UTF-16 units of two bytes, so an odd last byte is ignored. A smaller grant
  // shortens the text, and the stories are later cut to what is there.
  const auto count =
      static_cast<std::size_t>(budget.take(BudgetCounter::TextChars, part.length / 2));
  std::u16string text;
  text.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    text.push_back(static_cast<char16_t>(bytes.u16(part.offset + 2 * i)));
  return text;
}

std::vector<std::size_t> readStoryLengths(const QuillBytes& bytes, const QuillPart* part) {
  std::vector<std::size_t> lengths;
  if (part == nullptr) return lengths;
  const std::size_t count = std::min<std::size_t>(bytes.u32(part->offset), MAX_TABLE_ENTRIES);
  // The stored offset counts from the byte after the count field: a value of 8 puts the first
  // length at byte 12 of the part.
  const std::size_t start = part->offset + 4 + bytes.u32(part->offset + 4);
  lengths.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    lengths.push_back(bytes.u32(start + 4 * i));
  return lengths;
}

std::vector<std::uint32_t> readStoryIds(const QuillBytes& bytes, const QuillPart& part) {
  std::vector<std::uint32_t> ids;
  if (part.length < 8) return ids;
  // Eight bytes come before the ids, so a part of 28 bytes yields at most (28 - 8) / 4 = 5,
  // whatever count it states.
  const std::size_t count =
      std::min<std::size_t>({bytes.u32(part.offset + 4), MAX_TABLE_ENTRIES, (part.length - 8) / 4});
  ids.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    ids.push_back(bytes.u32(part.offset + 8 + 4 * i));
  return ids;
}

// The keys of an "EOBJ" or "TOKN" part: granted count + 1 of them.
std::vector<std::uint32_t> readKeys(const QuillBytes& bytes, const QuillPart& part,
                                    ImportBudget& budget, std::size_t& count) {
  std::vector<std::uint32_t> keys;
  count = 0;
  if (part.length < 16) return keys;
  // The 16 bytes are the 12 before the keys and the one extra key. A part of 32 bytes allows 4
  // entries, whose 5 keys fill it exactly: 12 + 5 * 4 = 32.
  const std::size_t listed =
      std::min<std::size_t>({bytes.u32(part.offset), (part.length - 16) / 4, MAX_TABLE_ENTRIES});
  count = static_cast<std::size_t>(budget.take(BudgetCounter::Runs, listed));
  keys.reserve(count + 1);
  for (std::size_t i = 0; i <= count; ++i)
    keys.push_back(bytes.u32(part.offset + 12 + 4 * i));
  return keys;
}

std::map<std::uint32_t, std::uint32_t> readObjects(const QuillBytes& bytes, const QuillPart* part,
                                                   ImportBudget& budget) {
  std::map<std::uint32_t, std::uint32_t> objects;
  if (part == nullptr) return objects;
  std::size_t count = 0;
  const auto keys = readKeys(bytes, *part, budget, count);
  const std::size_t data = part->offset + 12 + 4 * keys.size();
  // Keys and values are matched by position, and emplace keeps the first value when a key comes
  // twice.
  for (std::size_t n = 0; n < keys.size(); ++n)
    objects.emplace(keys[n], bytes.u32(data + 4 * n));
  return objects;
}

std::vector<std::pair<std::size_t, std::size_t>> readFieldRanges(const QuillBytes& bytes,
                                                                 const QuillPart* part,
                                                                 ImportBudget& budget) {
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  if (part == nullptr) return ranges;
  std::size_t count = 0;
  const auto keys = readKeys(bytes, *part, budget, count);
  // Keys are taken in pairs of start and end, so 3, 9, 12 gives the range 3 to 9 and leaves 12
  // out. Writing n + 1 < size also holds for an empty list, where size - 1 would wrap. Empty and
  // reversed ranges are skipped.
  for (std::size_t n = 0; n + 1 < keys.size(); n += 2) {
    if (keys[n] < keys[n + 1]) ranges.emplace_back(keys[n], keys[n + 1]);
  }
  std::sort(ranges.begin(), ranges.end());
  return ranges;
}

// Turns the stored end positions of table cells into paragraph indexes, one per cell, each naming
// the last paragraph of its cell.
std::vector<std::size_t> readTableCellEnds(const QuillBytes& bytes, const QuillPart& part,
                                           ImportBudget& budget,
                                           const std::vector<model::Value>& paragraphs,
                                           std::size_t storyLength) {
  std::vector<std::size_t> cellEnds;
  if (part.length < 12) return cellEnds;
  // The part states one less than the number of ends. The sum is made in 64 bits so that a count
  // of 0xFFFFFFFF does not wrap to 0.
  const std::uint64_t listed = std::min<std::uint64_t>(
      {std::uint64_t{bytes.u32(part.offset)} + 1, MAX_TABLE_ENTRIES, (part.length - 12) / 4});
  const auto count = static_cast<std::size_t>(budget.take(BudgetCounter::Runs, listed));
  // Paragraph k ends after its text and its paragraph mark.
  std::vector<std::size_t> ends;
  ends.reserve(paragraphs.size());
  std::size_t end = 0;
  for (const auto& paragraph : paragraphs) {
    end += model::paragraphLength(paragraph) + 1;
    // The last paragraph may have no mark in the text, so its end is held to the story length.
    ends.push_back(std::min(end, storyLength));
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t position = bytes.u32(part.offset + 12 + 4 * i);
    // Finds the paragraph that holds the position. Paragraphs of 3 and 5 characters end at 4 and
    // 10, so position 3, the first one's mark, gives index 0 and position 4 gives index 1.
    const auto found = std::upper_bound(ends.begin(), ends.end(), position);
    const auto index = static_cast<std::size_t>(found - ends.begin());
    // A position at or past the end of the story counts as the last paragraph.
    cellEnds.push_back(std::min(index, paragraphs.size() - 1));
  }
  return cellEnds;
}

// Returns null for a story without such a part, which the object and field readers take as "none".
const QuillPart* partOf(const std::map<std::uint16_t, const QuillPart*>& parts, std::uint16_t id) {
  const auto found = parts.find(id);
  return found == parts.end() ? nullptr : found->second;
}

}  // namespace

// Damage does not stop the reading: an unexpected header, missing text or mismatched counts are
// reported, and what can be read is still returned.
PubText readQuillText(std::span<const std::uint8_t> stream, const PubTextContext& context) {
  PubText result;
  const QuillBytes bytes(stream);
  const QuillDirectory directory = readQuillDirectory(bytes);
  result.unknown.assign(directory.unknownNames.begin(), directory.unknownNames.end());
  if (!directory.validHeader)
    context.report.add(ReportSeverity::Approx, "text.quill.header", HEADER_MESSAGE);

  PropertyLists lists(stream, context.budget);
  result.fonts = readFonts(bytes, directory);
  const std::vector<std::uint32_t> colors = readTextColors(bytes, directory, lists);
  const PropertyDecoder decoder(context, result.fonts, colors);

  const StyleSheet sheet = readStyleSheet(bytes, directory, lists, decoder, context.report);
  result.paragraphStyles = sheet.styles;
  // The default style is named only when the sheet really has a style "0", so the id cannot point
  // to nothing.
  if (sheet.styles.has("0")) result.defaultParagraphStyleId = "0";

  const QuillPart* textPart = directory.first("TEXT");
  if (textPart == nullptr) {
    context.report.add(ReportSeverity::Dropped, "text.quill.noText", NO_TEXT_MESSAGE);
  } else {
    const std::u16string text = readText(bytes, *textPart, context.budget);
    std::vector<std::size_t> lengths = readStoryLengths(bytes, directory.first("STRS"));
    std::vector<std::uint32_t> ids;
    const QuillPart* idPart = directory.first("SYID");
    if (idPart != nullptr) {
      ids = readStoryIds(bytes, *idPart);
      // A mismatch is only reported here; the smaller count decides below how many stories are
      // read.
      if (ids.size() != lengths.size()) {
        context.report.add(ReportSeverity::Approx, "text.quill.storyCount", STORY_COUNT_MESSAGE);
      }
    }
    const RunPageSource source{bytes, textPart->offset, context.budget, lists, decoder};
    const CharRuns charRuns = readCharRuns(directory.all("FDPC"), source);
    const ParaRuns paraRuns = readParaRuns(directory.all("FDPP"), source);
    EmptyStoryCache emptyStories;
    const StoryFormatting formatting{charRuns, paraRuns, sheet.count, context, emptyStories};

    // Without lengths all the text is one story.
    const bool oneStory = lengths.empty();
    if (oneStory) lengths.push_back(text.size());
    // With 5 lengths and 3 ids, three stories are built. The text of the other two stays behind
    // the last start and is caught by the check after the loop. Without ids, or with the text as
    // one story, the lengths alone decide.
    const std::size_t storyCount =
        ids.empty() || oneStory ? lengths.size() : std::min(ids.size(), lengths.size());
    const auto objectParts = directory.byIdOf("EOBJ");
    const auto fieldParts = directory.byIdOf("TOKN");
    const auto cellParts = directory.byIdOf("TCD ");
    std::size_t start = 0;
    // Also ends when the text is used up, which may come early if the budget granted just part of
    // it.
    for (std::size_t e = 0; e < storyCount && start < text.size(); ++e) {
      // With 100 characters of text, a story at 80 that claims 50 gets 20. This keeps start from
      // passing the end of the text.
      const std::size_t length = std::min(lengths[e], text.size() - start);
      const auto storyIndex = static_cast<std::uint16_t>(e);
      // Parts are looked up by a 16-bit story index. Story 65536 would wrap to 0 and pick up the
      // parts of the first story, so stories from there on go without.
      const bool hasParts = e <= 0xFFFF;
      StoryText story;
      story.text = std::u16string_view(text).substr(start, length);
      story.start = start;
      if (hasParts) {
        story.objects = readObjects(bytes, partOf(objectParts, storyIndex), context.budget);
        story.fieldRanges = readFieldRanges(bytes, partOf(fieldParts, storyIndex), context.budget);
      }
      PubStory built;
      // Without a stored id, the position of the story serves as its id.
      built.id = e < ids.size() ? ids[e] : static_cast<std::uint32_t>(e);
      built.paragraphs = buildStoryParagraphs(story, formatting);
      // The cell ends need the finished paragraphs, because they are worked out from the paragraph
      // lengths.
      if (const QuillPart* cells = hasParts ? partOf(cellParts, storyIndex) : nullptr) {
        built.tableCellEnds =
            readTableCellEnds(bytes, *cells, context.budget, built.paragraphs, length);
      }
      result.stories.emplace(built.id, std::move(built));
      start += length;
    }
    // Zeros after the last story are taken as padding and pass without a report; one other
    // character is enough to raise it.
    if (std::any_of(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(),
                    [](char16_t c) { return c != 0; })) {
      context.report.add(ReportSeverity::Approx, "text.quill.orphanText", ORPHAN_TEXT_MESSAGE);
    }
  }
  // Asked after the colours, styles and runs have been read, so damage in any of those lists is
  // reported, and just once.
  if (lists.malformed())
    context.report.add(ReportSeverity::Approx, "text.quill.malformed", MALFORMED_MESSAGE);
  lists.settle();
  return result;
}

}  // namespace brisle::import
