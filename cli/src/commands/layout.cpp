// brisle-cli layout: what the typesetting engine made of a publication,
// story by story and frame by frame, so layout can be inspected and
// compared without a renderer. Lengths are rounded to hundredths of a
// point, which keeps the output stable across compilers.

#include <cmath>
#include <cstdio>
#include <ostream>
#include <set>
#include <string>

#include "brisle/model/container.h"
#include "brisle/model/json.h"
#include "brisle/typeset/fonts/bundled_font_files.h"
#include "brisle/typeset/fonts/bundled_fonts.h"
#include "brisle/typeset/layout/typeset_engine.h"
#include "command_registry.h"
#include "file_io.h"

namespace brisle::cli {
namespace {

using typeset::DocumentLayout;
using typeset::FrameLayout;
using typeset::LineLayout;

constexpr const char* USAGE = "Usage: brisle-cli layout [--json] FILE.bdtp\n";

// Rounds to hundredths, with halves going away from zero. A small negative such as -0.001 rounds
// to negative zero, which compares equal to 0 and is replaced by a plain 0.
double rounded(double value) {
  const double r = std::round(value * 100) / 100;
  return r == 0 ? 0 : r;  // no "-0"
}

// Gives the shortest form with at most two decimals: 12.50 becomes "12.5" and 3.00 becomes "3".
std::string number(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", rounded(value));
  std::string text(buffer);
  // The zeros stop at the decimal point, so 100.00 loses its decimals but keeps the zeros of the
  // whole part. The point itself is removed afterwards, and this order matters.
  while (text.back() == '0')
    text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

const char* yesNo(bool value) {
  return value ? "yes" : "no";
}

// Writes paragraph and offset as one token, so paragraph 2, offset 15 reads "2:15".
std::string position(const model::TextPosition& at) {
  return std::to_string(at.para) + ":" + std::to_string(at.offset);
}

// Frame keys of a story's frames that its chain does not list: master
// frames laid out for the pages that show them.
std::vector<std::string> extraFrameKeys(const DocumentLayout& layout,
                                        const typeset::StoryLayout& story) {
  // A set makes the test for each frame cheap, as the loop below goes through the frames of the
  // whole layout for every story.
  const std::set<std::string> listed(story.frameIds.begin(), story.frameIds.end());
  std::vector<std::string> keys;
  for (const auto& [key, frame] : layout.frames) {
    if (frame.storyId == story.storyId && !listed.count(key)) keys.push_back(key);
  }
  return keys;
}

// The frames of the chain come first, in the order the text flows through them; the extra ones
// follow in the order of the layout's frame map.
std::vector<std::string> storyFrameKeys(const DocumentLayout& layout,
                                        const typeset::StoryLayout& story) {
  std::vector<std::string> keys = story.frameIds;
  // The keys can be moved because the vector returned by extraFrameKeys is a temporary that lives
  // until the loop ends.
  for (std::string& key : extraFrameKeys(layout, story))
    keys.push_back(std::move(key));
  return keys;
}

// The character range is printed half open, as [start, end): a line [0, 12) is followed by one
// that can start at 12. The index is the line's place within its frame, counted from 0.
void printLine(std::ostream& out, std::size_t index, const LineLayout& line) {
  out << "    line " << index << ": para " << line.para << " [" << line.start << ", " << line.end
      << ") column " << line.column << " x " << number(line.x) << " top " << number(line.top)
      << " width " << number(line.width) << " height " << number(line.height) << " baseline "
      << number(line.baseline) << (line.hyphenated ? " hyphenated" : "") << "\n";
}

// Prints one summary line and then the frame's lines. It serves both the frames of stories and the
// text inside table cells, which is why the key and the indent are passed in.
void printFrame(std::ostream& out, const std::string& key, const FrameLayout& frame,
                const char* indent) {
  out << indent << "frame " << key;
  // The page is optional; a frame without one leaves out the word altogether, where the JSON form
  // has an empty value.
  if (frame.pageId) out << " page " << *frame.pageId;
  out << ": " << frame.columns.size() << (frame.columns.size() == 1 ? " column, " : " columns, ")
      << frame.lines.size() << (frame.lines.size() == 1 ? " line" : " lines") << ", start "
      << position(frame.start) << ", end " << position(frame.end) << ", overflow "
      << yesNo(frame.overflow) << ", fontScale " << number(frame.fontScale) << ", contentHeight "
      << number(frame.contentHeight) << "\n";
  for (std::size_t i = 0; i < frame.lines.size(); ++i)
    printLine(out, i, frame.lines[i]);
}

// Stories follow the order of the document, not that of the layout's map, while tables follow the
// map. The frames of a story include the master frames that its chain does not list.
void printText(std::ostream& out, const model::Value& doc, const DocumentLayout& layout) {
  for (const model::Member& member : doc["stories"].members()) {
    // A story that the engine gave no layout is passed over without a message.
    auto found = layout.stories.find(member.key);
    if (found == layout.stories.end()) continue;
    const typeset::StoryLayout& story = found->second;
    const std::vector<std::string> keys = storyFrameKeys(layout, story);
    out << "story " << story.storyId << ": " << keys.size()
        << (keys.size() == 1 ? " frame" : " frames") << ", overflow " << yesNo(story.overflow)
        << "\n";
    for (const std::string& key : keys) {
      // The lookup yields a null pointer for a key without a layout, and such a frame prints no
      // block.
      if (const FrameLayout* frame = typeset::getFrameLayout(layout, key))
        printFrame(out, key, *frame, "  ");
    }
  }
  for (const auto& [id, table] : layout.tables) {
    out << "table " << id << ": rows";
    for (double height : table.rowHeights)
      out << " " << number(height);
    out << ", columns";
    for (double width : table.colWidths)
      out << " " << number(width);
    out << "\n";
    for (const typeset::CellLayout& cell : table.cells) {
      out << "  cell " << cell.row << "." << cell.col << " at " << number(cell.x) << ","
          << number(cell.y) << " size " << number(cell.width) << "x" << number(cell.height) << "\n";
      // A cell carries its own frame layout, so it is printed directly instead of being looked up
      // by key.
      printFrame(out, cell.text.frameId, cell.text, "  ");
    }
  }
}

// Keeps the two numbers apart, so a reader of the JSON need not split the "para:offset" form of
// the text output.
model::Value positionValue(const model::TextPosition& at) {
  return model::Value::object({{"para", at.para}, {"offset", at.offset}});
}

// Lengths pass through rounded like those of the text output, but stay numbers. Paragraph, range
// and column are indices and go in unchanged.
model::Value lineValue(const LineLayout& line) {
  return model::Value::object({{"para", line.para},
                               {"start", line.start},
                               {"end", line.end},
                               {"column", line.column},
                               {"x", rounded(line.x)},
                               {"top", rounded(line.top)},
                               {"width", rounded(line.width)},
                               {"height", rounded(line.height)},
                               {"baseline", rounded(line.baseline)},
                               {"hyphenated", line.hyphenated}});
}

// Used for the frames of the layout and for the text of table cells, so both have the same shape
// in the JSON. A field added here appears in both places.
model::Value frameValue(const FrameLayout& frame) {
  model::Value columns = model::Value::array();
  for (const typeset::LayoutColumn& column : frame.columns) {
    // pushed returns the extended array, so its result has to be assigned back or the column would
    // be lost.
    columns = columns.pushed(model::Value::object({{"x", rounded(column.x)},
                                                   {"y", rounded(column.y)},
                                                   {"width", rounded(column.width)},
                                                   {"height", rounded(column.height)}}));
  }
  // Lines are gathered in a vector and turned into an array once, at the end.
  std::vector<model::Value> lines;
  for (const LineLayout& line : frame.lines)
    lines.push_back(lineValue(line));
  return model::Value::object(
      {{"frameId", frame.frameId},
       {"storyId", frame.storyId},
       {"pageId", frame.pageId ? model::Value(*frame.pageId) : model::Value()},
       {"columns", columns},
       {"lines", model::Value::array(std::move(lines))},
       {"start", positionValue(frame.start)},
       {"end", positionValue(frame.end)},
       {"overflow", frame.overflow},
       {"contentHeight", rounded(frame.contentHeight)},
       {"fontScale", rounded(frame.fontScale)}});
}

// Turns row heights or column widths into a JSON array, rounding each and keeping their order.
model::Value numbers(const std::vector<double>& values) {
  std::vector<model::Value> out;
  for (double value : values)
    out.push_back(rounded(value));
  return model::Value::array(std::move(out));
}

// Builds three objects keyed by id: frames, stories and tables. Stories refer to their frames by
// id, and the frames themselves stand once, under "frames".
model::Value layoutValue(const DocumentLayout& layout) {
  model::ObjectBuilder frames;
  for (const auto& [key, frame] : layout.frames)
    frames.set(key, frameValue(frame));
  model::ObjectBuilder stories;
  for (const auto& [id, story] : layout.stories) {
    // Holds the chain alone. Master frames that the text output adds to a story are found here
    // through the storyId of the entries under "frames".
    std::vector<model::Value> keys(story.frameIds.begin(), story.frameIds.end());
    stories.set(id, model::Value::object({{"storyId", story.storyId},
                                          {"frameIds", model::Value::array(std::move(keys))},
                                          {"overflow", story.overflow}}));
  }
  model::ObjectBuilder tables;
  for (const auto& [id, table] : layout.tables) {
    std::vector<model::Value> cells;
    for (const typeset::CellLayout& cell : table.cells) {
      cells.push_back(model::Value::object({{"row", cell.row},
                                            {"col", cell.col},
                                            {"x", rounded(cell.x)},
                                            {"y", rounded(cell.y)},
                                            {"width", rounded(cell.width)},
                                            {"height", rounded(cell.height)},
                                            {"text", frameValue(cell.text)}}));
    }
    tables.set(id, model::Value::object({{"tableId", table.tableId},
                                         {"rowHeights", numbers(table.rowHeights)},
                                         {"colWidths", numbers(table.colWidths)},
                                         {"cells", model::Value::array(std::move(cells))}}));
  }
  // The builders are given up with std::move when their objects are built, so none of them can be
  // filled after this point.
  return model::Value::object({{"frames", std::move(frames).build()},
                               {"stories", std::move(stories).build()},
                               {"tables", std::move(tables).build()}});
}

// Loads the file first and the fonts second, so an unreadable publication is reported before any
// font work. Text and JSON are two views of the same layout.
int runLayout(CommandContext& context) {
  bool json = false;
  std::string path;
  for (const std::string& arg : context.args) {
    if (arg == "--json") {
      json = true;
    } else if (!arg.empty() && arg[0] == '-') {
      context.err << "brisle-cli layout: unknown option " << arg << "\n" << USAGE;
      return EXIT_USAGE;
    } else if (path.empty()) {
      path = arg;
    } else {
      context.err << USAGE;
      return EXIT_USAGE;
    }
  }
  if (path.empty()) {
    context.err << USAGE;
    return EXIT_USAGE;
  }
  // Declared outside the try block, since the layout and the text output still need the document
  // after loading.
  model::LoadResult loaded;
  try {
    loaded = model::readContainer(readFileBytes(path));
  } catch (const std::exception& error) {
    context.err << error.what() << "\n";
    return EXIT_FAILURE_STATUS;
  }
  // The engine is built on this registry, so the fonts have to be loaded into it before the layout
  // starts.
  typeset::HbFontRegistry fonts;
  const typeset::BundledFontsLoad load =
      typeset::loadBundledFonts(fonts, typeset::directoryFontLoader(typeset::bundledFontsDir()));
  // The test is whether any face is there, not whether a load failed: with some fonts missing the
  // layout goes on with the others. With none, the first recorded error is added to the message.
  if (fonts.faces().empty()) {
    context.err << "brisle-cli layout: the built-in fonts could not be loaded"
                << (load.failed.empty() ? "" : ": " + load.failed.front().error) << "\n";
    return EXIT_FAILURE_STATUS;
  }
  typeset::TypesetEngine engine(fonts);
  // Preparation must come before the layout and be given the same document.
  engine.prepare(loaded.doc);
  const DocumentLayout layout = engine.layout(loaded.doc);
  if (json)
    context.out << model::toJson(layoutValue(layout)) << "\n";
  else
    printText(context.out, loaded.doc, layout);
  return EXIT_OK;
}

const RegisterCommand REGISTER_LAYOUT({"layout", "layout [--json] FILE.bdtp",
                                       "Lay out a publication and print every story and frame: "
                                       "lines, overflow and font scale (text or JSON).",
                                       &runLayout});

}  // namespace
}  // namespace brisle::cli
