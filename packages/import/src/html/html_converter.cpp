// The HTML walk. A context travels down the tree (run format, paragraph
// style and props, list nesting, whether inside pre, a list item or a table
// cell); beside it the walk keeps whether the next text starts a line and
// how many cells the current row has had. Whitespace is collapsed as a
// browser would, and blocks map onto the default paragraph styles.

#include <algorithm>
#include <array>
#include <string>

#include "brisle/import/html.h"
#include "brisle/model/text.h"
#include "html/css_rules.h"
#include "html/html_formats.h"
#include "text/paragraph_builder.h"

namespace brisle::import {
namespace {

constexpr double LIST_INDENT_STEP = 14;
// Clipboard HTML marks the copied part with these two comments; parseHtml looks for them in the
// raw text.
constexpr std::string_view START_FRAGMENT = "<!--StartFragment-->";
constexpr std::string_view END_FRAGMENT = "<!--EndFragment-->";

// An element named here is dropped with its whole subtree. Names are compared exactly, so entries
// must be lower-case, and the array size has to follow the list.
constexpr std::array<std::string_view, 21> SKIPPED = {
    "script",   "style",  "head",   "title", "meta",     "link",   "template",
    "noscript", "iframe", "object", "svg",   "math",     "canvas", "video",
    "audio",    "select", "button", "input", "textarea", "xml",    "o:smarttagtype"};

// "td" and "th" are absent because element() handles cells apart from blocks.
constexpr std::array<std::string_view, 38> BLOCKS = {
    "p",    "div",        "h1",       "h2",         "h3",      "h4",      "h5",     "h6",
    "li",   "blockquote", "pre",      "section",    "article", "header",  "footer", "main",
    "nav",  "aside",      "figure",   "figcaption", "address", "center",  "dt",     "dd",
    "dl",   "ul",         "ol",       "table",      "tr",      "caption", "hr",     "body",
    "html", "form",       "fieldset", "legend",     "details", "summary"};

template <std::size_t N>
bool isOneOf(std::string_view name, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && isSpace(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back()))
    text.remove_suffix(1);
  return text;
}

// Compares whole words and respects case, so the class "subtitle" does not count as "title".
bool hasClassWord(const MarkupNode& element, std::string_view word) {
  const std::string* classes = element.attr("class");
  if (!classes) return false;
  std::string_view rest = *classes;
  while (!rest.empty()) {
    std::size_t start = 0;
    while (start < rest.size() && isSpace(rest[start]))
      ++start;
    std::size_t end = start;
    while (end < rest.size() && !isSpace(rest[end]))
      ++end;
    if (rest.substr(start, end - start) == word) return true;
    rest.remove_prefix(end);
  }
  return false;
}

// "l" followed by a digit, as Word's list ids are written.
bool hasListId(std::string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == 'l' && text[i + 1] >= '0' && text[i + 1] <= '9') return true;
  }
  return false;
}

// The level of a Word list declaration "l<digits> level<digits> ...".
std::optional<int> msoListLevel(std::string_view value) {
  // "l0 level2 lfo1" gives 2: the list id, white space, then the digits after "level"; what
  // follows is not looked at. "Ignore" fails at its first letter and gives nothing.
  const std::string text = lower(trim(value));
  std::size_t i = 0;
  if (i >= text.size() || text[i] != 'l') return std::nullopt;
  ++i;
  const std::size_t digits = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9')
    ++i;
  if (i == digits || i >= text.size() || !isSpace(text[i])) return std::nullopt;
  while (i < text.size() && isSpace(text[i]))
    ++i;
  if (text.compare(i, 5, "level") != 0) return std::nullopt;
  i += 5;
  int level = 0;
  const std::size_t levelDigits = i;
  // Stopping after six digits limits the level to 999999, which fits an int.
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - levelDigits < 6)
    level = level * 10 + (text[i++] - '0');
  if (i == levelDigits) return std::nullopt;
  return level;
}

bool msoListIgnored(const MarkupNode& element) {
  const std::string* style = element.attr("style");
  if (!style) return false;
  const auto declarations = parseDeclarations(*style);  // outlives the pointer into it
  const std::string* list = findDeclaration(declarations, "mso-list");
  return list && lower(*list).find("ignore") != std::string::npos;
}

// The marker text Word puts into an "ignore" span of a list paragraph.
const MarkupNode* listMarkerElement(const MarkupNode& element) {
  // Tests the element itself first, then its descendants in document order, and stops at the first
  // hit.
  if (msoListIgnored(element)) return &element;
  for (const MarkupNode& child : element.children) {
    if (!child.isElement()) continue;
    if (const MarkupNode* found = listMarkerElement(child)) return found;
  }
  return nullptr;
}

// Accepts one to four ASCII letters or digits closed by '.' or ')', such as "1.", "iv)" or "a.". A
// lone bullet character such as "o" has no closing mark and fails, as does "(1)" because of its
// opening bracket.
bool isNumberMarker(std::string_view marker) {
  marker = trim(marker);
  if (marker.size() < 2 || marker.size() > 5) return false;
  if (marker.back() != '.' && marker.back() != ')') return false;
  for (char c : marker.substr(0, marker.size() - 1)) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum) return false;
  }
  return true;
}

// Each element works on its own copy, so changes reach its children but not its siblings. The
// innermost list is the last entry of lists.
struct Context {
  RunFormat format;
  model::Value style;
  model::Value props = model::Value::object();
  bool inPre = false;
  std::vector<std::string> lists;
  bool inListItem = false;
  bool inCell = false;
};

// Turns a markup tree into paragraphs through one ParagraphBuilder. Call children() for the
// content and finish() once at the end, since it moves the warnings out. The style sheet is held
// by reference and must outlive the walk.
class HtmlWalk {
 public:
  HtmlWalk(StyleSheet& sheet, double baseFontSize) : sheet_(sheet), baseFontSize_(baseFontSize) {}

  void children(const MarkupNode& node, const Context& context) {
    for (const MarkupNode& child : node.children) {
      if (child.isText()) {
        text(child.text, context);
      } else {
        element(child, context);
      }
    }
  }

  TextConversion finish() {
    endParagraph();
    return TextConversion{builder_.finish(), std::move(warnings_)};
  }

 private:
  void beginParagraph(const Context& context) {
    builder_.start(context.style, context.props);
    lineStart_ = true;
  }

  void endParagraph() {
    // Runs before end(), while the paragraph's trailing spaces can still be reached. Callers do
    // not check first whether a paragraph is open.
    builder_.trimTrailingSpaces();
    builder_.end();
    lineStart_ = true;
  }

  bool paragraphHasText() const { return builder_.hasVisibleText(); }

  void text(const std::string& raw, const Context& context) {
    if (context.inPre) {
      // "\r\n" and a lone "\r" both become "\n", so "a\r\nb\rc" gives three lines and not an extra
      // empty one.
      std::string normalised;
      for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r') {
          normalised.push_back('\n');
          if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        } else {
          normalised.push_back(raw[i]);
        }
      }
      // Each line feed starts a new paragraph. The first piece joins a paragraph that is already
      // open, so "x\ny" inside one "pre" adds "x" to it and opens a second for "y".
      std::size_t start = 0;
      bool first = true;
      while (true) {
        const std::size_t lf = normalised.find('\n', start);
        if (!first) {
          builder_.start(context.style, context.props, true);
        }
        if (!builder_.isOpen()) beginParagraph(context);
        builder_.text(
            std::string_view(normalised).substr(start, lf == std::string::npos ? lf : lf - start),
            context.format);
        first = false;
        if (lf == std::string::npos) break;
        start = lf + 1;
      }
      // Preformatted text keeps its spaces, so a space that begins the following text must not be
      // taken for one at a line start.
      lineStart_ = false;
      return;
    }
    std::string collapsed;
    collapsed.reserve(raw.size());
    for (char c : raw) {
      // A run of white space becomes one space: "a \n b" gives "a b". A no-break space is not
      // among the isSpace characters and survives.
      if (isSpace(c)) {
        if (collapsed.empty() || collapsed.back() != ' ') collapsed.push_back(' ');
      } else {
        collapsed.push_back(c);
      }
    }
    if (!collapsed.empty() && collapsed.front() == ' ' && (lineStart_ || !builder_.isOpen()))
      collapsed.erase(0, 1);
    // White space between two blocks ends here, before it could open an empty paragraph.
    if (collapsed.empty()) return;
    if (!builder_.isOpen()) beginParagraph(context);
    builder_.text(collapsed, context.format);
    // A trailing space counts like a line start, so a space is not doubled across elements: "a "
    // in bold followed by " b" gives "a b".
    lineStart_ = collapsed.back() == ' ';
  }

  bool skipped(const MarkupNode& node, const Declarations& declarations) const {
    if (isOneOf(node.name, SKIPPED)) return true;
    if (const std::string* display = findDeclaration(declarations, "display")) {
      if (lower(trim(*display)) == "none") return true;
    }
    if (const std::string* hide = findDeclaration(declarations, "mso-hide")) {
      if (lower(trim(*hide)) == "all") return true;
    }
    if (const std::string* list = findDeclaration(declarations, "mso-list")) {
      const std::string value = lower(*list);
      // A marker span with a bare "Ignore" is dropped, so the typed number or bullet stays out of
      // the text. A value that also names a list, such as "l0 level1 ignore", is kept.
      if (value.find("ignore") != std::string::npos && !hasListId(value)) return true;
    }
    return false;
  }

  static bool isBlock(const MarkupNode& node, const Declarations& declarations) {
    // The name is tested first, so "display: inline" does not stop a "div" from being a block.
    if (isOneOf(node.name, BLOCKS)) return true;
    if (const std::string* display = findDeclaration(declarations, "display")) {
      const std::string value = lower(trim(*display));
      return value == "block" || value == "list-item" || value == "flex" || value == "grid" ||
             value == "table";
    }
    return false;
  }

  void applyBlockProps(const MarkupNode& node, const Declarations& declarations, Context& context) {
    // For direction the "dir" attribute comes before the CSS property; for alignment below,
    // "text-align" comes before the "align" attribute. An unrecognised value leaves the inherited
    // one in place.
    const std::string* dir = node.attr("dir");
    if (!dir) dir = findDeclaration(declarations, "direction");
    if (dir) {
      const std::string value = lower(trim(*dir));
      if (value == "rtl" || value == "ltr") context.props = context.props.with("direction", value);
    }
    const std::string* align = findDeclaration(declarations, "text-align");
    if (!align) align = node.attr("align");
    if (align) {
      const std::string value = lower(trim(*align));
      if (value == "left" || value == "right" || value == "center" || value == "justify" ||
          value == "start" || value == "end") {
        context.props = context.props.with("align", value);
      }
    }
    // A block that fits none of these branches keeps the style it inherited, so a "p" inside a
    // "blockquote" stays "ps_quote".
    const std::string& name = node.name;
    if (name == "h1") {
      context.style = "ps_h1";
    } else if (name == "h2") {
      context.style = "ps_h2";
    } else if (name.size() == 2 && name[0] == 'h' && name[1] >= '3' && name[1] <= '6') {
      context.style = "ps_h3";
    } else if (name == "blockquote") {
      context.style = "ps_quote";
    } else if (name == "ul" || name == "ol") {
      context.lists.push_back(name);
      // Until an "li" sets it again, blocks in the nested list do not count as continuing the
      // outer item.
      context.inListItem = false;
    } else if (name == "li") {
      // The innermost list decides, and an "li" outside a list becomes a bullet.
      const bool ordered = !context.lists.empty() && context.lists.back() == "ol";
      context.style = ordered ? "ps_number" : "ps_bullet";
      // The first level gets no indent of its own; depth 2 gives 14 * 2 = 28 and depth 3 gives 42.
      const std::size_t depth = context.lists.size();
      if (depth > 1)
        context.props =
            context.props.with("indentStart", LIST_INDENT_STEP * static_cast<double>(depth));
      context.inListItem = true;
    } else if (name == "figcaption" || name == "caption") {
      context.style = "ps_caption";
    } else if ((name == "p" || name == "div") && hasClassWord(node, "title")) {
      context.style = "ps_title";
    } else if ((name == "p" || name == "div") && hasClassWord(node, "subtitle")) {
      context.style = "ps_subtitle";
    }
    // Comes after the choice by name, so a Word list paragraph written as a plain "p" still gets a
    // list style.
    if (const std::string* list = findDeclaration(declarations, "mso-list")) {
      if (auto level = msoListLevel(*list)) {
        // The marker is read from the tree here because skipped() keeps it out of the converted
        // text.
        const MarkupNode* marker = listMarkerElement(node);
        const bool numbered = marker && isNumberMarker(marker->textContent());
        context.style = numbered ? "ps_number" : "ps_bullet";
        if (*level > 1)
          context.props = context.props.with("indentStart", LIST_INDENT_STEP * *level);
      }
    }
  }

  // Works in a fixed order: find the declarations, leave if skipped, set the format, deal with
  // childless elements, prepare the paragraph, walk the children, close the paragraph. The
  // children see the finished context, so it has to be complete before the walk.
  void element(const MarkupNode& node, const Context& parent) {
    const Declarations declarations = sheet_.declarationsFor(node);
    if (skipped(node, declarations)) return;

    Context context = parent;
    context.format = applyElementFormat(node, parent.format, baseFontSize_);
    if (node.name == "pre") context.inPre = true;
    // Applied after the element's own formatting so that declarations can override it.
    context.format =
        applyDeclarations(node, declarations, context.format, parent.format, baseFontSize_);

    const std::string& name = node.name;
    if (name == "br") {
      if (!builder_.isOpen()) beginParagraph(context);
      // Spaces before the break go here, and setting lineStart_ drops those after it, so "a <br>
      // b" has no blanks around the break.
      builder_.trimTrailingSpaces();
      builder_.text(model::toUtf8(model::LINE_BREAK), context.format);
      builder_.keep();
      lineStart_ = true;
      return;
    }
    if (name == "img") {
      // The alternative text stands in for the picture and is collapsed like other text.
      if (const std::string* alt = node.attr("alt")) text(*alt, context);
      addWarningOnce(warnings_, WARNING_HTML_IMAGES);
      return;
    }
    if (name == "hr") {
      endParagraph();
      return;
    }

    // A cell is never treated as a block, even with "display: block", because it must stay within
    // its row's paragraph.
    const bool cell = name == "td" || name == "th";
    const bool block = !cell && isBlock(node, declarations);
    if (block || cell) {
      applyBlockProps(node, declarations, context);
      if (name == "tr") {
        // A row is one paragraph with tabs between its cells: cells "a" and "b" give "a", a tab,
        // "b".
        endParagraph();
        beginParagraph(context);
        cellsInRow_ = 0;
        context.inCell = false;
        addWarningOnce(warnings_, WARNING_TABLES_FLATTENED);
      } else if (cell) {
        if (!builder_.isOpen()) beginParagraph(context);
        // No tab precedes the first cell, and spaces left by the cell before are removed so that
        // they do not stand in front of the tab.
        if (cellsInRow_ > 0) {
          builder_.trimTrailingSpaces();
          builder_.text("\t", RunFormat{});
        }
        ++cellsInRow_;
        // The declarations were applied earlier, so this bold default has to stand back when one
        // of them sets the weight.
        if (name == "th" && !findDeclaration(declarations, "font-weight"))
          context.format = context.format.withProp("fontWeight", 700);
        context.inCell = true;
      } else if (parent.inCell && name != "table") {
        // Blocks in a cell share the row's paragraph, so a space parts them: two "p" elements "a"
        // and "b" in the first cell give "a b". Nothing is added before the first text.
        if (paragraphHasText()) builder_.text(" ", context.format);
      } else if ((name == "p" || name == "div") && parent.inListItem && builder_.isOpen() &&
                 !paragraphHasText()) {
        // The item's paragraph continues.
      } else if (name == "ul" || name == "ol" || name == "table" || name == "dl" ||
                 name == "body" || name == "html") {
        // Containers close the open paragraph without starting one; their items, rows or text open
        // what they need. A table inside a cell clears inCell so that its rows become paragraphs
        // of their own.
        endParagraph();
        context.inCell = false;
      } else {
        // The open paragraph is closed first, so in "<div>a<p>b</p>c</div>" the three letters
        // become three paragraphs, "c" opened by text() with the context of the "div".
        endParagraph();
        beginParagraph(context);
      }
    }

    children(node, context);

    // Mirrors the branches above: a block that joined a cell's row must not close the row's
    // paragraph, while a table inside a cell does close its own.
    if (block && !context.inCell && !(parent.inCell && name != "table")) endParagraph();
    if (name == "tr") cellsInRow_ = 0;
  }

  StyleSheet& sheet_;
  double baseFontSize_;
  ParagraphBuilder builder_;
  std::vector<std::string> warnings_;
  bool lineStart_ = true;
  std::size_t cellsInRow_ = 0;
};

// Visits the whole tree in document order, which gives later sheets the higher rule order.
void collectStyleSheets(const MarkupNode& node, StyleSheet& sheet) {
  for (const MarkupNode& child : node.children) {
    if (!child.isElement()) continue;
    if (child.name == "style") {
      sheet.addRules(child.textContent());
    } else {
      collectStyleSheets(child, sheet);
    }
  }
}

// Searches depth first and leaves out the starting node. The result points into the tree and is
// valid only as long as that is.
const MarkupNode* findElement(const MarkupNode& node, std::string_view name) {
  for (const MarkupNode& child : node.children) {
    if (!child.isElement()) continue;
    if (child.name == name) return &child;
    if (const MarkupNode* found = findElement(child, name)) return found;
  }
  return nullptr;
}

// Every html and body element's dir and lang, the later ones winning.
void collectBase(const MarkupNode& node, Context& context) {
  for (const MarkupNode& child : node.children) {
    if (!child.isElement()) continue;
    if (child.name == "html" || child.name == "body") {
      if (const std::string* dir = child.attr("dir")) {
        const std::string value = lower(trim(*dir));
        if (value == "rtl" || value == "ltr")
          context.props = context.props.with("direction", value);
      }
      if (const std::string* lang = child.attr("lang"))
        context.format = context.format.withProp("lang", *lang);
    }
    // Descending after the element's own attributes lets inner ones win: "rtl" on "html" and "ltr"
    // on "body" give "ltr".
    collectBase(child, context);
  }
}

}  // namespace

TextConversion parseHtml(std::string_view text, const HtmlOptions& options) {
  // The whole text is parsed even when only a fragment is converted, because the style sheets may
  // stand outside the fragment.
  const MarkupNode tree = parseXml(text, MarkupOptions{true});
  StyleSheet sheet;
  collectStyleSheets(tree, sheet);
  HtmlWalk walk(sheet, options.baseFontSize);

  const std::size_t start = text.find(START_FRAGMENT);
  // The end mark is searched for only behind the start mark. If either is missing, the body path
  // below is taken.
  const std::size_t end = start == std::string_view::npos
                              ? std::string_view::npos
                              : text.find(END_FRAGMENT, start + START_FRAGMENT.size());
  if (end != std::string_view::npos) {
    const std::size_t from = start + START_FRAGMENT.size();
    const MarkupNode fragment = parseXml(text.substr(from, end - from), MarkupOptions{true});
    // A fragment starts from an empty context; collectBase is not used for it.
    walk.children(fragment, Context{});
    return walk.finish();
  }
  Context base;
  collectBase(tree, base);
  const MarkupNode* body = findElement(tree, "body");
  // Only the children of "body" are walked, so its direction and language come in through the base
  // context. Markup without a "body" is walked from the root.
  walk.children(body ? *body : tree, base);
  return walk.finish();
}

std::vector<model::Value> htmlToParagraphs(std::string_view text, const HtmlOptions& options) {
  // Keeps only the paragraphs; a caller that needs the warnings has to use parseHtml.
  return parseHtml(text, options).paragraphs;
}

}  // namespace brisle::import
