// Block structure of Markdown, line by line. Each line is tested against the
// block rules in a fixed order and the first that applies takes it (and the
// lines that belong to it). Block quotes convert their content recursively,
// to a bounded depth; deeper quote markers stay as text.

#include <optional>
#include <string>
#include <vector>

#include "brisle/import/markdown.h"
#include "brisle/model/text.h"
#include "markdown/markdown_inline.h"
#include "text/paragraph_builder.h"

namespace brisle::import {
namespace {

constexpr std::size_t MAX_QUOTE_DEPTH = 16;
// Indent added per list level; an item one level down gets 14 * 2 = 28.
constexpr double LIST_INDENT_STEP = 14;

using Lines = std::vector<std::string_view>;

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isBlank(std::string_view line) {
  for (char c : line) {
    if (!isSpace(c)) return false;
  }
  return true;
}

std::string_view trimStart(std::string_view text) {
  while (!text.empty() && isSpace(text.front()))
    text.remove_prefix(1);
  return text;
}

std::string_view trimEnd(std::string_view text) {
  while (!text.empty() && isSpace(text.back()))
    text.remove_suffix(1);
  return text;
}

std::string_view trim(std::string_view text) {
  return trimEnd(trimStart(text));
}

// Up to three leading spaces (or white-space characters) removed; nothing
// when there are four or more.
std::optional<std::string_view> afterSmallIndent(std::string_view line, bool anyWhiteSpace) {
  // Reaching 4 means the line is indented deeply enough to be code, so no other block rule may
  // claim it. With `anyWhiteSpace` a tab counts as a single character.
  std::size_t i = 0;
  while (i < line.size() && i < 4 && (line[i] == ' ' || (anyWhiteSpace && isSpace(line[i]))))
    ++i;
  if (i == 4) return std::nullopt;
  return line.substr(i);
}

struct Fence {
  char mark = '`';
  std::size_t length = 0;
};

std::optional<Fence> fenceOpening(std::string_view line) {
  auto rest = afterSmallIndent(line, true);
  if (!rest || rest->empty() || (rest->front() != '`' && rest->front() != '~')) return std::nullopt;
  const char mark = rest->front();
  std::size_t length = 0;
  while (length < rest->size() && (*rest)[length] == mark)
    ++length;
  if (length < 3) return std::nullopt;
  // A backtick later in the line means inline code such as "```a``` b", not a fence. Any other
  // text after the marks is accepted but not kept.
  if (rest->substr(length).find('`') != std::string_view::npos) return std::nullopt;
  return Fence{mark, length};
}

// Needs the opening mark at least as often as in the opening, and nothing else but white space.
// Four backticks close a fence of three, but not the reverse.
bool closesFence(std::string_view line, const Fence& fence) {
  auto rest = afterSmallIndent(line, true);
  if (!rest) return false;
  std::size_t length = 0;
  while (length < rest->size() && (*rest)[length] == fence.mark)
    ++length;
  return length >= fence.length && isBlank(rest->substr(length));
}

bool isIndentedCode(std::string_view line) {
  return line.starts_with('\t') || line.starts_with("    ");
}

// Everything after the first four spaces or the tab.
std::string_view codeLineContent(std::string_view line) {
  if (line.starts_with('\t')) return line.substr(1);
  std::size_t i = 0;
  while (i < line.size() && i < 4 && line[i] == ' ')
    ++i;
  return line.substr(i);
}

// Three or more equal marks, with white space allowed between them, so "- - -" counts.
bool isThematicBreak(std::string_view line) {
  auto rest = afterSmallIndent(line, false);
  if (!rest || rest->empty()) return false;
  const char mark = rest->front();
  if (mark != '-' && mark != '*' && mark != '_') return false;
  std::size_t count = 0;
  for (char c : *rest) {
    if (c == mark) {
      ++count;
    } else if (!isSpace(c)) {
      return false;
    }
  }
  return count >= 3;
}

struct Heading {
  std::size_t level = 0;
  std::string_view text;
};

std::optional<Heading> atxHeading(std::string_view line) {
  auto rest = afterSmallIndent(line, false);
  if (!rest) return std::nullopt;
  std::size_t level = 0;
  while (level < rest->size() && (*rest)[level] == '#')
    ++level;
  if (level == 0 || level > 6) return std::nullopt;
  std::string_view text = rest->substr(level);
  // "#tag" is ordinary text, while a lone "#" is an empty heading.
  if (!text.empty() && !isSpace(text.front())) return std::nullopt;
  text = trim(text);
  // An optional closing run of "#" after white space.
  std::size_t hashes = 0;
  while (hashes < text.size() && text[text.size() - 1 - hashes] == '#')
    ++hashes;
  if (hashes == text.size()) {
    // The text consists of nothing but hashes, or is empty already: "## ##" is an empty heading.
    text = {};
  } else if (hashes > 0 && isSpace(text[text.size() - 1 - hashes])) {
    // "Title ##" becomes "Title", but "C#" keeps its hash because no white space precedes it.
    text = trimEnd(text.substr(0, text.size() - hashes));
  }
  return Heading{level, text};
}

bool isBlockQuote(std::string_view line) {
  auto rest = afterSmallIndent(line, false);
  return rest && rest->starts_with('>');
}

std::string_view withoutQuoteMarker(std::string_view line) {
  auto rest = afterSmallIndent(line, false);
  // A line without a marker passes unchanged, which lets a quoted paragraph run on in lines that
  // lack the ">".
  if (!rest || !rest->starts_with('>')) return line;
  std::string_view content = rest->substr(1);
  // Only one space belongs to the marker; further ones may indent code inside the quote.
  if (content.starts_with(' ')) content.remove_prefix(1);
  return content;
}

// `indent` is the column of the marker and `contentIndent` the column a later marker must reach to
// be nested below this item.
struct ListMarker {
  std::size_t indent = 0;
  std::size_t contentIndent = 0;
  bool ordered = false;
  long number = 0;
  char delimiter = '.';
  std::string_view text;
};

std::optional<ListMarker> listItem(std::string_view line) {
  std::size_t i = 0;
  std::size_t indent = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
    indent += line[i] == '\t' ? 4 : 1;
    ++i;
  }
  ListMarker marker;
  marker.indent = indent;
  const std::size_t markerStart = i;
  if (i < line.size() && (line[i] == '-' || line[i] == '*' || line[i] == '+')) {
    ++i;
  } else {
    long number = 0;
    // At most nine digits are read, which keeps the number within a long. A tenth digit then fails
    // the delimiter test, so the line is no list item.
    while (i < line.size() && isDigit(line[i]) && i - markerStart < 9) {
      number = number * 10 + (line[i] - '0');
      ++i;
    }
    if (i == markerStart || i >= line.size() || (line[i] != '.' && line[i] != ')'))
      return std::nullopt;
    marker.ordered = true;
    marker.number = number;
    marker.delimiter = line[i];
    ++i;
  }
  const std::size_t markerLength = i - markerStart;
  // The marker must be followed by white space or the end of the line, which rules out "-5" and
  // "1.5".
  if (i < line.size() && !isSpace(line[i])) return std::nullopt;
  std::size_t spaces = 0;
  while (i + spaces < line.size() && isSpace(line[i + spaces]))
    ++spaces;
  // "- a" gives 0 + 1 + 1 = 2 and "10. a" gives 0 + 3 + 1 = 4. An empty item counts as having one
  // space, and more than four count as four.
  marker.contentIndent =
      indent + markerLength + std::min<std::size_t>(std::max<std::size_t>(spaces, 1), 4);
  marker.text = line.substr(i + spaces);
  return marker;
}

bool isSetextUnderline(std::string_view line, char mark) {
  auto rest = afterSmallIndent(line, false);
  if (!rest) return false;
  const std::string_view marks = trimEnd(*rest);
  if (marks.empty()) return false;
  for (char c : marks) {
    if (c != mark) return false;
  }
  return true;
}

// Each cell needs at least one dash and may have a colon at either end, as in "|---|:-:|". A bare
// "---" passes as a single cell, so the caller also requires a "|" in the line above.
bool isDelimiterRow(std::string_view line) {
  std::string_view row = trim(line);
  if (row.starts_with('|')) row.remove_prefix(1);
  if (row.ends_with('|')) row.remove_suffix(1);
  if (row.empty()) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = row.find('|', start);
    std::string_view cell =
        trim(row.substr(start, bar == std::string_view::npos ? bar : bar - start));
    if (cell.starts_with(':')) cell.remove_prefix(1);
    if (cell.ends_with(':')) cell.remove_suffix(1);
    if (cell.empty() || cell.find_first_not_of('-') != std::string_view::npos) return false;
    if (bar == std::string_view::npos) return true;
    start = bar + 1;
  }
}

// Cells of a table row: split at "|" not escaped by a reverse solidus.
std::vector<std::string_view> tableCells(std::string_view line) {
  std::string_view row = trim(line);
  if (row.starts_with('|')) row.remove_prefix(1);
  if (row.ends_with('|') && !row.ends_with("\\|")) row.remove_suffix(1);
  std::vector<std::string_view> cells;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= row.size(); ++i) {
    // The position past the end closes the last cell, so even an empty row yields one cell. An
    // escaped bar stays in its cell together with the backslash.
    if (i == row.size() || (row[i] == '|' && (i == 0 || row[i - 1] != '\\'))) {
      cells.push_back(trim(row.substr(start, i - start)));
      start = i + 1;
    }
  }
  return cells;
}

struct StackItem {
  std::size_t indent;
  std::size_t contentIndent;
};

// Converts one sequence of lines; a quote inside gets its own converter one level deeper. The
// handlers share the builder, the warnings and the stack of open list levels. Each returns the
// index of the first line it did not take, which must be beyond the one it was given or convert()
// would not end. An instance serves one conversion, since the warnings are moved out at the end.
class BlockConverter {
 public:
  explicit BlockConverter(std::size_t quoteDepth) : quoteDepth_(quoteDepth) {}

  TextConversion convert(const Lines& lines) {
    lines_ = &lines;
    std::size_t at = 0;
    while (at < lines.size())
      at = block(at);
    if (quotesTooDeep_) addWarningOnce(warnings_, WARNING_QUOTES_TOO_DEEP);
    return TextConversion{builder_.finish(), std::move(warnings_)};
  }

 private:
  const Lines& lines() const { return *lines_; }

  std::size_t block(std::size_t at) {
    const std::string_view line = lines()[at];
    // The list stack is left alone, so items after a blank line can still belong to the open list.
    if (isBlank(line)) return at + 1;
    if (auto fence = fenceOpening(line)) return fencedCode(at, *fence);
    // While a list is open, an indented line may be a nested item, so it is not taken as code.
    if (stack_.empty() && isIndentedCode(line)) return indentedCode(at);
    // Must come before the list test, because "* * *" would also pass as a list item.
    if (isThematicBreak(line)) {
      stack_.clear();
      return at + 1;
    }
    if (auto heading = atxHeading(line)) {
      stack_.clear();
      static const char* const STYLES[] = {"ps_h1", "ps_h2", "ps_h3"};
      // Levels 3 to 6 all share "ps_h3".
      builder_.start(STYLES[std::min<std::size_t>(heading->level, 3) - 1]);
      inline_.parse(heading->text, RunFormat{});
      builder_.end();
      return at + 1;
    }
    if (isBlockQuote(line)) {
      if (quoteDepth_ < MAX_QUOTE_DEPTH) return blockQuote(at);
      // Falls through to the remaining rules, which keep the marker as text.
      quotesTooDeep_ = true;
    }
    if (line.find('|') != std::string_view::npos && at + 1 < lines().size() &&
        isDelimiterRow(lines()[at + 1])) {
      return table(at);
    }
    if (auto item = listItem(line)) return listItemBlock(at, *item);
    return paragraph(at);
  }

  // Every line of code becomes a paragraph of its own, without space after it so that the block
  // holds together. Tabs become four spaces wherever they stand.
  void codeParagraph(std::string_view line) {
    std::string text;
    for (char c : line) {
      if (c == '\t') {
        text += "    ";
      } else {
        text.push_back(c);
      }
    }
    builder_.start("ps_normal", model::Value::object({{"spaceAfter", 0}}), true);
    RunFormat code;
    code.styleId = "cs_code";
    builder_.text(text, code);
    builder_.end();
  }

  std::size_t fencedCode(std::size_t at, const Fence& fence) {
    stack_.clear();
    std::size_t i = at + 1;
    for (; i < lines().size(); ++i) {
      if (closesFence(lines()[i], fence)) return i + 1;
      codeParagraph(lines()[i]);
    }
    // A fence that is never closed takes all remaining lines as code.
    return i;
  }

  std::size_t indentedCode(std::size_t at) {
    std::vector<std::string_view> block;
    std::size_t i = at;
    while (i < lines().size() && (isIndentedCode(lines()[i]) || isBlank(lines()[i]))) {
      block.push_back(codeLineContent(lines()[i]));
      ++i;
    }
    // Blank lines between code lines are kept, but those left empty at the end are dropped, though
    // still consumed.
    while (!block.empty() && block.back().empty())
      block.pop_back();
    for (std::string_view line : block)
      codeParagraph(line);
    return i;
  }

  std::size_t blockQuote(std::size_t at) {
    stack_.clear();
    std::vector<std::string> inner;
    std::size_t i = at;
    for (; i < lines().size() && !isBlank(lines()[i]); ++i)
      inner.emplace_back(withoutQuoteMarker(lines()[i]));
    // The views point into the strings of `inner`, so they are taken only once it has stopped
    // growing, and `inner` must outlive the nested conversion.
    const Lines innerLines(inner.begin(), inner.end());
    BlockConverter quote(quoteDepth_ + 1);
    TextConversion quoted = quote.convert(innerLines);
    quotesTooDeep_ = quotesTooDeep_ || quote.quotesTooDeep_;
    for (model::Value& paragraph : quoted.paragraphs) {
      const model::Value& style = paragraph["styleId"];
      // Only plain paragraphs take the quote style; headings and list items keep their own. An
      // inner quote's paragraphs already have it.
      if (style.isNull() || style.asStringView() == "ps_normal")
        paragraph = paragraph.with("styleId", "ps_quote");
      builder_.append(std::move(paragraph));
    }
    return i;
  }

  std::size_t table(std::size_t at) {
    stack_.clear();
    addWarningOnce(warnings_, WARNING_TABLES_FLATTENED);
    tableRow(lines()[at], true);
    // Skips the delimiter row, which block() has already recognised.
    std::size_t i = at + 2;
    for (; i < lines().size() && !isBlank(lines()[i]) &&
           lines()[i].find('|') != std::string_view::npos;
         ++i) {
      tableRow(lines()[i], false);
    }
    return i;
  }

  // A row becomes one paragraph with tabs between its cells, bold for the header.
  void tableRow(std::string_view line, bool header) {
    builder_.start("ps_normal");
    const RunFormat format = header ? RunFormat{}.withProp("fontWeight", 700) : RunFormat{};
    const auto cells = tableCells(line);
    for (std::size_t c = 0; c < cells.size(); ++c) {
      if (c > 0) builder_.text("\t", RunFormat{});
      inline_.parse(cells[c], format);
    }
    builder_.end();
  }

  static bool interruptsItem(std::string_view line) {
    return listItem(line) || isThematicBreak(line) || atxHeading(line) || isBlockQuote(line) ||
           fenceOpening(line);
  }

  std::size_t listItemBlock(std::size_t at, const ListMarker& item) {
    // Closes the levels that lie deeper than this item.
    while (!stack_.empty() && item.indent < stack_.back().indent)
      stack_.pop_back();
    // After "- a", whose content starts at column 2, an item indented by 2 opens a new level,
    // while one indented by 1 replaces the top entry as a sibling.
    const bool opensLevel = stack_.empty() || item.indent >= stack_.back().contentIndent;
    if (opensLevel) {
      stack_.push_back({item.indent, item.contentIndent});
    } else {
      stack_.back() = {item.indent, item.contentIndent};
    }
    const std::size_t depth = stack_.size() - 1;

    model::ObjectBuilder props;
    if (depth > 0) props.set("indentStart", LIST_INDENT_STEP * static_cast<double>(depth + 1));
    // Only the item opening a level carries numbering properties, and only when they differ from a
    // plain "1.": "3)" sets start 3 and suffix ")". Later items rely on their style alone.
    if (item.ordered && opensLevel && (item.number != 1 || item.delimiter == ')')) {
      props.set("list", model::Value::object({{"type", "number"},
                                              {"format", "decimal"},
                                              {"prefix", ""},
                                              {"suffix", std::string(1, item.delimiter)},
                                              {"start", item.number},
                                              {"indent", 18}}));
    }
    std::vector<std::string_view> text = {item.text};
    // Lines directly below continue the item even without indentation, until a blank line or the
    // start of another block.
    std::size_t i = at + 1;
    while (i < lines().size() && !isBlank(lines()[i]) && !interruptsItem(lines()[i]))
      text.push_back(lines()[i++]);
    builder_.start(item.ordered ? "ps_number" : "ps_bullet", std::move(props).build());
    joinedLines(text);
    builder_.end();

    // Indented paragraphs after a blank line continue the item.
    while (i + 1 < lines().size() && isBlank(lines()[i]) && startsIndentedText(lines()[i + 1]) &&
           !listItem(lines()[i + 1])) {
      std::vector<std::string_view> continuation;
      i += 1;
      // Only a blank line or a list item ends the continuation; other block markers in it are
      // passed on as inline text.
      while (i < lines().size() && !isBlank(lines()[i]) && !listItem(lines()[i]))
        continuation.push_back(lines()[i++]);
      builder_.start(nullptr,
                     model::Value::object(
                         {{"indentStart", LIST_INDENT_STEP * static_cast<double>(depth + 1)}}));
      joinedLines(continuation);
      builder_.end();
    }
    return i;
  }

  static bool startsIndentedText(std::string_view line) {
    return line.size() > 2 && isSpace(line[0]) && isSpace(line[1]) && !isBlank(line);
  }

  bool interruptsParagraph(std::string_view line) const {
    if (isThematicBreak(line) || atxHeading(line) || fenceOpening(line)) return true;
    // At the depth limit a ">" is plain text, so it must not end the paragraph either.
    if (quoteDepth_ < MAX_QUOTE_DEPTH && isBlockQuote(line)) return true;
    auto item = listItem(line);
    // A numbered marker does not interrupt, so a wrapped line that happens to begin with "1986. "
    // stays in its paragraph.
    return item && !item->ordered;
  }

  std::size_t paragraph(std::size_t at) {
    stack_.clear();
    std::vector<std::string_view> text = {lines()[at]};
    std::size_t i = at + 1;
    model::Value style;
    for (; i < lines().size() && !isBlank(lines()[i]); ++i) {
      const std::string_view line = lines()[i];
      // Underlines are tested before interruptsParagraph(), because "---" below text would
      // otherwise end the paragraph as a thematic break instead of making it a heading. All lines
      // collected so far become the heading.
      if (isSetextUnderline(line, '=')) {
        style = "ps_h1";
        ++i;
        break;
      }
      if (isSetextUnderline(line, '-')) {
        style = "ps_h2";
        ++i;
        break;
      }
      if (interruptsParagraph(line)) break;
      text.push_back(line);
    }
    builder_.start(style);
    joinedLines(text);
    builder_.end();
    return i;
  }

  // The lines of one block as inline text with their breaks.
  void joinedLines(const std::vector<std::string_view>& text) {
    // Two or more spaces or a backslash at the end of a line make a hard break; otherwise the line
    // end becomes one space. On the last line trailing spaces are dropped and a backslash is left
    // to the inline parser.
    for (std::size_t k = 0; k < text.size(); ++k) {
      std::string_view line = trimStart(text[k]);
      const bool last = k + 1 == text.size();
      if (last) {
        inline_.parse(trimEnd(line), RunFormat{});
        break;
      }
      std::size_t spaces = 0;
      while (spaces < line.size() && line[line.size() - 1 - spaces] == ' ')
        ++spaces;
      if (spaces >= 2) {
        inline_.parse(trimEnd(line), RunFormat{});
        builder_.text(model::toUtf8(model::LINE_BREAK), RunFormat{});
      } else if (line.ends_with('\\')) {
        inline_.parse(line.substr(0, line.size() - 1), RunFormat{});
        builder_.text(model::toUtf8(model::LINE_BREAK), RunFormat{});
      } else {
        inline_.parse(trimEnd(line), RunFormat{});
        builder_.text(" ", RunFormat{});
      }
    }
  }

  std::size_t quoteDepth_;
  const Lines* lines_ = nullptr;
  ParagraphBuilder builder_;
  // Constructed from `builder_`, so it has to be declared after it.
  MarkdownInline inline_{builder_};
  std::vector<StackItem> stack_;
  std::vector<std::string> warnings_;
  // A quote marker met at the depth limit, here or in a quote inside; the
  // warning reaches the outermost conversion, which keeps its warnings.
  bool quotesTooDeep_ = false;
};

}  // namespace

TextConversion markdownToParagraphs(std::string_view text) {
  // Drops a UTF-8 byte order mark, which would keep a marker on the first line from being
  // recognised.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  Lines lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(text.substr(start, i - start));
      // CR, LF and CR LF each end one line; without this step CR LF would add a blank line that
      // splits paragraphs.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  // Keeps a last line without a line end; a final line end adds no empty line.
  if (start < text.size()) lines.push_back(text.substr(start));
  return BlockConverter(0).convert(lines);
}

}  // namespace brisle::import
