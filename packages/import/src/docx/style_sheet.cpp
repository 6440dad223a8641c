/*
 * Indexes Word's styles by id and matches them to the built-in paragraph styles. The constructor
 * fills the map with definitions that point into the markup tree, and chain follows their based-on
 * ids through that map. The resulting list goes to classifyParagraphStyle, which tries the members
 * from the style itself upwards and stops at the first match. Matching folds ASCII letters only.
 */
#include "docx/style_sheet.h"

#include <unordered_set>

#include "docx/wordml.h"

namespace brisle::import::docx {
namespace {

// Lower case, without white space, "_" and "-".
std::string compactName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '_' || c == '-') continue;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    out.push_back(c);
  }
  return out;
}

std::string lowerName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Also true for empty text, which lets "List Bullet" match as well as "List Bullet 2".
bool isDigits(std::string_view text) {
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::optional<std::string> classifyCompact(std::string_view name) {
  if (name == "heading1") return "ps_h1";
  if (name == "heading2") return "ps_h2";
  // Headings 3 to 9 share one built-in style. The size test keeps name[7] in range and shuts out
  // longer names such as "heading10".
  if (name.size() == 8 && name.starts_with("heading") && name[7] >= '3' && name[7] <= '9')
    return "ps_h3";
  if (name == "title") return "ps_title";
  if (name == "subtitle") return "ps_subtitle";
  if (name == "quote" || name == "intensequote" || name == "blocktext") return "ps_quote";
  if (name == "caption") return "ps_caption";
  // Both prefixes are ten characters long, and starts_with is tested first, so substr(10) cannot
  // run past the end.
  if (name.starts_with("listbullet") && isDigits(name.substr(10))) return "ps_bullet";
  if (name.starts_with("listnumber") && isDigits(name.substr(10))) return "ps_number";
  if (name == "bodytext") return "ps_normal";
  return std::nullopt;
}

}  // namespace

StyleSheet::StyleSheet(const MarkupNode& stylesPart) {
  const MarkupNode* styles = stylesPart.child("w:styles");
  if (!styles) return;
  forEachElement(*styles, [&](const MarkupNode& style) {
    if (style.name != "w:style") return;
    const std::string* id = style.attr("w:styleId");
    if (!id || styles_.count(*id)) return;  // the first definition of an id counts
    StyleDefinition definition;
    definition.id = *id;
    const std::string* name = childValue(&style, "w:name");
    definition.name = name ? *name : *id;
    if (const std::string* basedOn = childValue(&style, "w:basedOn")) definition.basedOn = *basedOn;
    definition.paragraphProperties = style.child("w:pPr");
    definition.runProperties = style.child("w:rPr");
    styles_.emplace(*id, std::move(definition));
  });
}

// The pointers refer to entries of styles_, so they are valid only as long as the sheet is.
std::vector<const StyleDefinition*> StyleSheet::chain(std::string_view styleId) const {
  std::vector<const StyleDefinition*> members;
  std::unordered_set<std::string_view> seen;
  std::string id(styleId);
  while (!id.empty() && members.size() < MAX_STYLE_CHAIN) {
    const auto found = styles_.find(id);
    // The set holds views of the ids stored in the map, because the local id is overwritten each
    // round. If A is based on B and B on A, the result is A, B: the second visit to A fails to
    // insert and ends the walk.
    if (found == styles_.end() || !seen.insert(found->second.id).second) break;
    members.push_back(&found->second);
    id = found->second.basedOn;
  }
  return members;
}

std::optional<std::string> classifyStyleName(std::string_view idOrName) {
  if (auto style = classifyCompact(compactName(idOrName))) return style;
  return classifyCompact(lowerName(idOrName));
}

std::optional<std::string> classifyParagraphStyle(
    std::string_view styleId, const std::vector<const StyleDefinition*>& chain) {
  if (chain.empty()) return classifyStyleName(styleId);
  for (std::size_t i = 0; i < chain.size(); ++i) {
    if (i == 0) {
      if (auto style = classifyStyleName(chain[i]->id)) return style;
    }
    if (auto style = classifyStyleName(chain[i]->name)) return style;
  }
  return std::nullopt;
}

}  // namespace brisle::import::docx
