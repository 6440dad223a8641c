// The tolerant markup reader. One forward scan over the text; the open
// elements are a stack of pointers into the tree. Only the innermost open
// element ever gains children, and it is never itself a child of a vector
// that grows while it is open, so the pointers stay valid.

#include <algorithm>
#include <array>

#include "brisle/import/markup.h"

namespace brisle::import {
namespace {

// Cuts a tag name at 256 characters. Start and end tags are cut alike, so a pair with an overlong
// name still matches; the rest of a start tag's name is read as an attribute.
constexpr std::size_t MAX_NAME_SCAN = 256;

constexpr std::array<std::string_view, 25> HTML_BLOCKS = {
    "p",  "div", "h1",         "h2",     "h3",    "h4",      "h5",      "h6",     "ul",
    "ol", "li",  "blockquote", "pre",    "table", "section", "article", "header", "footer",
    "dl", "hr",  "address",    "figure", "form",  "nav",     "aside"};
constexpr std::array<std::string_view, 17> HTML_VOID = {
    "area", "base",  "br",     "col",   "embed", "hr",       "img",   "input", "link",
    "meta", "param", "source", "track", "wbr",   "basefont", "frame", "keygen"};
constexpr std::array<std::string_view, 7> HTML_RAW_TEXT = {"script", "style",   "textarea", "title",
                                                           "xmp",    "noembed", "noframes"};

template <std::size_t N>
bool isOneOf(std::string_view name, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool isHtmlBlock(std::string_view name) {
  return name == "main" || isOneOf(name, HTML_BLOCKS);
}

bool isNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}

bool isNameChar(char c) {
  return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

void lowerAscii(std::string& text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

// Compares ASCII letters without regard to case. The prefix must already be in lower case, and
// `at` must not lie past the end, or the unsigned subtraction would wrap.
bool startsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix) {
  if (text.size() - at < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[at + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

class Reader {
 public:
  // The stack holds the address of the member root_, so a copied or moved Reader would still point
  // into the old object.
  Reader(std::string_view text, bool html) : text_(text), html_(html) {
    root_.name = std::string(MARKUP_ROOT_NAME);
    open_.push_back(&root_);
  }

  // Alternates between a run of text and one piece of markup. readMarkup moves pos_ on by at least
  // one character in each branch, so the loop ends; elements still open at the end are already in
  // the tree.
  MarkupNode run() {
    while (pos_ < text_.size()) {
      const std::size_t lt = text_.find('<', pos_);
      if (lt == std::string_view::npos) {
        appendText(decodeEntities(text_.substr(pos_)));
        break;
      }
      if (lt > pos_) appendText(decodeEntities(text_.substr(pos_, lt - pos_)));
      pos_ = lt;
      readMarkup();
    }
    return std::move(root_);
  }

 private:
  MarkupNode& current() { return *open_.back(); }

  void appendText(std::string text) {
    if (text.empty()) return;
    auto& children = current().children;
    // Text that arrives in pieces becomes one node: "a < b" comes as three runs and is stored
    // once, as is text split by a comment or a CDATA section.
    if (!children.empty() && children.back().isText()) {
      children.back().text += text;
      return;
    }
    MarkupNode node;
    node.kind = MarkupNode::Kind::Text;
    node.text = std::move(text);
    children.push_back(std::move(node));
  }

  // Skips to just past `terminator`, or to the end when it never comes.
  void skipPast(std::string_view terminator) {
    const std::size_t end = text_.find(terminator, pos_);
    pos_ = end == std::string_view::npos ? text_.size() : end + terminator.size();
  }

  void readMarkup() {
    const std::string_view rest = text_.substr(pos_);
    // The longer openings are tested first, because a comment and a CDATA section would also match
    // the plain "<!" branch.
    if (rest.starts_with("<!--")) {
      pos_ += 4;
      skipPast("-->");
    } else if (rest.starts_with("<![CDATA[")) {
      pos_ += 9;
      const std::size_t end = text_.find("]]>", pos_);
      const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
      // CDATA is literal, so "&amp;" stays five characters here instead of being decoded.
      appendText(std::string(text_.substr(pos_, stop - pos_)));
      pos_ = end == std::string_view::npos ? text_.size() : end + 3;
    } else if (rest.starts_with("<!")) {
      skipDeclaration();
    } else if (rest.starts_with("<?")) {
      pos_ += 2;
      skipPast("?>");
    } else if (rest.starts_with("</") && rest.size() > 2 && isNameStart(rest[2])) {
      pos_ += 2;
      readEndTag();
    } else if (rest.size() > 1 && isNameStart(rest[1])) {
      pos_ += 1;
      readStartTag();
    } else {
      appendText("<");
      pos_ += 1;
    }
  }

  // "<!DOCTYPE ...>" and friends: brackets nest, ">" outside them ends it.
  void skipDeclaration() {
    // Counts open brackets, so the ">" of an entity declared inside a DOCTYPE's [ ] does not end
    // the declaration early.
    int depth = 0;
    for (pos_ += 2; pos_ < text_.size(); ++pos_) {
      const char c = text_[pos_];
      if (c == '[') {
        ++depth;
      } else if (c == ']') {
        if (depth > 0) --depth;
      } else if (c == '>' && depth == 0) {
        ++pos_;
        return;
      }
    }
  }

  std::string readName() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && pos_ - start < MAX_NAME_SCAN && isNameChar(text_[pos_]))
      ++pos_;
    std::string name(text_.substr(start, pos_ - start));
    if (html_) lowerAscii(name);
    return name;
  }

  void readEndTag() {
    const std::string name = readName();
    skipPast(">");
    // Searches from the innermost element outwards and closes the match with all that is open
    // inside it: with i open inside b, an end tag for b closes both. With no match the tag is
    // dropped. The loop stops at index 1, so the root stays open.
    for (std::size_t i = open_.size(); i-- > 1;) {
      if (open_[i]->name == name) {
        open_.resize(i);
        return;
      }
    }
  }

  // Returns just past the closing ">", or at the end of the text, where an unfinished tag keeps
  // the attributes read so far. A "/" not followed by ">" is skipped.
  void readAttributes(MarkupNode& element, bool& selfClosing) {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (isSpace(c)) {
        ++pos_;
      } else if (c == '>') {
        ++pos_;
        return;
      } else if (c == '/') {
        ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '>') {
          selfClosing = true;
          ++pos_;
          return;
        }
      } else {
        readAttribute(element);
      }
    }
  }

  void readAttribute(MarkupNode& element) {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !isSpace(text_[pos_]) && text_[pos_] != '=' &&
           text_[pos_] != '>' && text_[pos_] != '/') {
      ++pos_;
    }
    std::string name(text_.substr(start, pos_ - start));
    if (name.empty()) {
      ++pos_;  // a stray "=": skip it so the scan always advances
      return;
    }
    if (html_) lowerAscii(name);
    // Looks past spaces with a separate index, so "a = 1" is one attribute, while in "a b" pos_
    // stays right after a and b is read as the next one. An attribute without "=" gets an empty
    // value.
    std::size_t look = pos_;
    while (look < text_.size() && isSpace(text_[look]))
      ++look;
    std::string value;
    if (look < text_.size() && text_[look] == '=') {
      pos_ = look + 1;
      while (pos_ < text_.size() && isSpace(text_[pos_]))
        ++pos_;
      value = decodeEntities(readAttributeValue());
    }
    element.attrs.emplace_back(std::move(name), std::move(value));
  }

  // Returns a view into text_, still undecoded. A quote that is not closed takes the rest of the
  // text; an unquoted value may contain "/", so in href=x/> the value is "x/" and the tag is not
  // self-closing.
  std::string_view readAttributeValue() {
    if (pos_ >= text_.size()) return {};
    const char quote = text_[pos_];
    if (quote == '"' || quote == '\'') {
      const std::size_t end = text_.find(quote, pos_ + 1);
      const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
      const std::string_view value = text_.substr(pos_ + 1, stop - pos_ - 1);
      pos_ = end == std::string_view::npos ? text_.size() : end + 1;
      return value;
    }
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !isSpace(text_[pos_]) && text_[pos_] != '>')
      ++pos_;
    return text_.substr(start, pos_ - start);
  }

  // Closes the nearest open element named `target` unless one of `barriers`
  // is open inside it.
  void closeOpen(std::initializer_list<std::string_view> targets,
                 std::initializer_list<std::string_view> barriers) {
    for (std::size_t i = open_.size(); i-- > 1;) {
      const std::string& name = open_[i]->name;
      if (std::find(barriers.begin(), barriers.end(), name) != barriers.end()) return;
      if (std::find(targets.begin(), targets.end(), name) != targets.end()) {
        open_.resize(i);
        return;
      }
    }
  }

  // Supplies the end tags that HTML lets authors omit. A second li closes the first, but one in a
  // nested list meets the inner ul or ol first and leaves the outer item open; td, th and tr work
  // the same way in nested tables.
  void applyImpliedEnds(std::string_view name) {
    if (isHtmlBlock(name)) closeOpen({"p"}, {"td", "li", "th"});
    if (name == "li") closeOpen({"li"}, {"ul", "ol"});
    if (name == "td" || name == "th") closeOpen({"td", "th"}, {"tr"});
    if (name == "tr") closeOpen({"tr"}, {"table"});
  }

  void readStartTag() {
    MarkupNode element;
    element.name = readName();
    bool selfClosing = false;
    readAttributes(element, selfClosing);
    // Must run before current() is asked for the parent, since it can close elements and so change
    // which one receives this child.
    if (html_) applyImpliedEnds(element.name);
    const bool isVoid = html_ && isOneOf(element.name, HTML_VOID);
    const bool rawText = html_ && !selfClosing && isOneOf(element.name, HTML_RAW_TEXT);
    if (rawText) readRawText(element);
    auto& children = current().children;
    children.push_back(std::move(element));
    // The stack includes the root, so at most MAX_OPEN_ELEMENTS other elements are open. A deeper
    // one is still added but not entered, and its content goes to the parent, which bounds the
    // recursion in appendTextContent.
    const bool enter = !selfClosing && !isVoid && !rawText && open_.size() <= MAX_OPEN_ELEMENTS;
    if (enter) open_.push_back(&children.back());
  }

  // Everything up to the element's own end tag is its one text child.
  void readRawText(MarkupNode& element) {
    const std::string closing = "</" + element.name;
    std::size_t end = pos_;
    while (true) {
      end = text_.find("</", end);
      if (end == std::string_view::npos) break;
      const std::size_t after = end + closing.size();
      // The character after the name is checked too, so "</scripts>" does not end a script.
      if (startsWithNoCase(text_, end, closing) &&
          (after >= text_.size() || !isNameChar(text_[after]))) {
        break;
      }
      end += 2;
    }
    const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
    std::string content(text_.substr(pos_, stop - pos_));
    // Only these two have their character references decoded; script, style and the others keep
    // theirs as written.
    if (element.name == "textarea" || element.name == "title") content = decodeEntities(content);
    if (!content.empty()) {
      MarkupNode text;
      text.kind = MarkupNode::Kind::Text;
      text.text = std::move(content);
      element.children.push_back(std::move(text));
    }
    pos_ = stop;
    if (pos_ < text_.size()) skipPast(">");
  }

  std::string_view text_;
  bool html_;
  std::size_t pos_ = 0;
  MarkupNode root_;
  std::vector<MarkupNode*> open_;
};

void appendTextContent(const MarkupNode& node, std::string& out) {
  for (const MarkupNode& child : node.children) {
    if (child.isText()) {
      out += child.text;
    } else {
      appendTextContent(child, out);
    }
  }
}

}  // namespace

// The first match wins when an attribute is repeated. The pointer leads into attrs and is valid
// while that vector is unchanged.
const std::string* MarkupNode::attr(std::string_view attrName) const {
  for (const auto& [name, value] : attrs) {
    if (name == attrName) return &value;
  }
  return nullptr;
}

const MarkupNode* MarkupNode::child(std::string_view childName) const {
  for (const MarkupNode& node : children) {
    if (node.isElement() && node.name == childName) return &node;
  }
  return nullptr;
}

std::string MarkupNode::textContent() const {
  if (isText()) return text;
  std::string out;
  appendTextContent(*this, out);
  return out;
}

MarkupNode parseXml(std::string_view text, const MarkupOptions& options) {
  return Reader(text, options.html).run();
}

}  // namespace brisle::import
