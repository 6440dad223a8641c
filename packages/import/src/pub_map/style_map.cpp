// Paragraph and character styles. Publisher's style sheet starts with its
// own Normal style; that one merges into the publication's "ps_normal" so
// that paragraphs without a style and paragraphs in Normal look alike.
// Every other style gets a fresh id, and based-on links that run in a loop
// are cut by rebasing on Normal, since layout would otherwise stop the
// chain at an arbitrary member.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "brisle/model/ids.h"
#include "map_context.h"

namespace brisle::import::pubmap {

using model::ObjectBuilder;
using model::Value;

namespace {

// The root of all mapped paragraph styles. Unlike the other styles it has a fixed id, so code can
// refer to it even if the source has no Normal style.
constexpr std::string_view NORMAL_ID = "ps_normal";

// A starting value for the properties listed here, so a based-on chain that ends at Normal finds
// one for each of them. Values from Publisher's own Normal are laid over these in mapStyles.
Value normalParagraph() {
  return Value::object({{"align", "left"},
                        {"direction", "auto"},
                        {"indentStart", 0},
                        {"indentEnd", 0},
                        {"firstLineIndent", 0},
                        {"spaceBefore", 0},
                        {"spaceAfter", 0},
                        {"lineSpacing", Value::object({{"mode", "multiple"}, {"value", 1}})},
                        {"tabStops", Value::array()},
                        {"defaultTabWidth", 36},
                        {"list", nullptr},
                        {"dropCap", nullptr},
                        {"hyphenate", true},
                        {"keepWithNext", false},
                        {"keepLinesTogether", false},
                        {"widows", 1},
                        {"orphans", 1},
                        {"composer", "greedy"},
                        {"alignToBaselineGrid", false}});
}

// The character counterpart of normalParagraph. The family has to agree with DEFAULT_FAMILY in
// story_map.cpp, which picks the line metrics for text that names no font; if they differ, the
// spacing is scaled for another face than the one used.
Value normalCharacter() {
  return Value::object({{"fontFamily", "Times New Roman"},
                        {"fontWeight", 400},
                        {"fontStyle", "normal"},
                        {"fontSize", 10},
                        {"color", Value::object({{"space", "rgb"}, {"r", 0}, {"g", 0}, {"b", 0}})},
                        {"highlight", nullptr},
                        {"tracking", 0},
                        {"horizontalScale", 100},
                        {"baselineShift", 0},
                        {"position", "normal"},
                        {"caps", "normal"},
                        {"underline", false},
                        {"strikethrough", false},
                        {"kerning", false},
                        {"ligatures", false}});
}

// Members of `over` win, and the merge is one level deep: a lineSpacing object replaces the base's
// whole, without mixing their modes and values.
Value merged(const Value& base, const Value& over) {
  ObjectBuilder out(base);
  for (const auto& m : over.members())
    out.set(m.key, m.value);
  return std::move(out).build();
}

// Ignores case for ASCII letters, so "NORMAL" matches; "Normal 2" already fails on its length.
bool isNormalName(std::string_view name) {
  if (name.size() != 6) return false;
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return lower == "normal";
}

// Both passes over the styles must name a style in the same way, or the second would not find the
// id made in the first. Without a string id the member's key serves.
std::string pubId(const Value& style, const std::string& key) {
  const Value& id = style["id"];
  return id.isString() ? id.asString() : key;
}

// Cuts based-on loops among the styles by rebasing the member where a walk
// meets itself on `root`. Returns whether any loop was cut.
bool cutLoops(Value& styles, std::string_view root) {
  bool cut = false;
  const Value original = styles;  // `styles` changes while the walk goes on
  for (const auto& start : original.members()) {
    std::vector<std::string> walked;
    std::string current = start.key;
    // Each walk reads the changed `styles`, so a loop cut from one start is no longer there for
    // the next. Reaching the root ends a walk, as does an empty link.
    while (!current.empty() && current != root) {
      // If A is based on B and B on A, the walk from A holds A, B and meets A again. B, the last
      // one walked, is rebased, which leaves A on B on the root. A style based on itself is cut in
      // the same way. An empty root leaves the cut style without a base.
      if (std::find(walked.begin(), walked.end(), current) != walked.end()) {
        const std::string& last = walked.back();
        styles = styles.with(
            last, styles[last].with("basedOn", root.empty() ? Value() : Value(std::string(root))));
        cut = true;
        break;
      }
      walked.push_back(current);
      const Value& style = styles[current];
      if (!style.isObject()) break;
      current = style["basedOn"].asString();
      if (!styles.has(current)) break;
    }
  }
  return cut;
}

}  // namespace

// Looks in Publisher's unmapped styles, so it takes a Publisher id and returns Publisher's value.
// The nearest style that sets the property wins. The pointer leads into context.model and is null
// if no style in the chain has a value, which leaves the default to the caller.
const Value* styleProperty(const MapContext& context, const std::string& pubStyleId,
                           std::string_view section, std::string_view key) {
  const Value& styles = context.model.paragraphStyles;
  // Loops are cut in the mapped styles alone; the source read here may still have them, and this
  // set is what ends the walk.
  std::set<std::string> seen;
  std::string current = pubStyleId;
  while (!current.empty() && seen.insert(current).second) {
    const Value& style = styles[current];
    if (!style.isObject()) break;
    const Value* value = style[section].find(key);
    // A null means the style does not set the property, so the search goes on with the style it is
    // based on.
    if (value != nullptr && !value->isNull()) return value;
    const Value& basedOn = style["basedOn"];
    current = basedOn.isString()   ? basedOn.asString()
              : basedOn.isNumber() ? std::to_string(static_cast<long long>(basedOn.asNumber()))
                                   : std::string();
  }
  return nullptr;
}

// Keeps an indent of 0 apart from none at all, so that callers can choose their own fallback.
std::optional<double> styleLeftIndent(const MapContext& context, const std::string& pubStyleId) {
  const Value* indent = styleProperty(context, pubStyleId, "para", "leftIndentPt");
  if (indent != nullptr && indent->isNumber()) return indent->asNumber();
  return std::nullopt;
}

// Fills the id maps and mapped styles that mapParagraph and mapRun read, and so has to run before
// buildStories.
void mapStyles(MapContext& context) {
  const Value& source = context.model.paragraphStyles;
  // Ids first, so that based-on and next links can point forwards.
  std::string normalSource;
  for (const auto& m : source.members()) {
    if (!m.value.isObject()) continue;
    const std::string id = pubId(m.value, m.key);
    const Value& basedOn = m.value["basedOn"];
    const bool unbased = basedOn.isNull() || (basedOn.isString() && basedOn.asString().empty());
    // The first style named Normal that is based on nothing takes the fixed id. Another style of
    // that name, or one with a base, is treated like the rest. Being unbased, Normal can be the
    // end of each chain.
    if (normalSource.empty() && unbased && isNormalName(m.value["name"].asStringView())) {
      normalSource = id;
      context.paragraphStyleIds[id] = std::string(NORMAL_ID);
    } else if (!context.paragraphStyleIds.count(id)) {
      context.paragraphStyleIds[id] = model::newId("ps");
    }
  }
  // Gives the mapped id for a link held as string or number, or nothing if the target is unknown.
  // What a missing target means is left to the caller: Normal for a base, none for a next style.
  auto linkOf = [&](const Value& link) -> std::optional<std::string> {
    std::string key = link.isString()   ? link.asString()
                      : link.isNumber() ? std::to_string(static_cast<long long>(link.asNumber()))
                                        : std::string();
    const auto found = context.paragraphStyleIds.find(key);
    if (found == context.paragraphStyleIds.end()) return std::nullopt;
    return found->second;
  };

  Value styles = Value::object();
  Value normal = Value::object({{"id", NORMAL_ID},
                                {"name", "Normal"},
                                {"basedOn", nullptr},
                                {"nextStyleId", nullptr},
                                {"para", normalParagraph()},
                                {"char", normalCharacter()}});
  styles = styles.with(NORMAL_ID, normal);
  for (const auto& m : source.members()) {
    if (!m.value.isObject()) continue;
    const std::string id = pubId(m.value, m.key);
    const std::string mappedId = context.paragraphStyleIds[id];
    // Looks along the whole chain, since a style may inherit its left indent while setting other
    // paragraph properties of its own. With no indent anywhere it is 0.
    const double leftIndent = styleLeftIndent(context, id).value_or(0);
    Value para = mapParagraphProps(context, m.value["para"], leftIndent);
    Value character = mapCharProps(context, m.value["char"]);
    // Publisher's Normal is laid over the defaults and adds no style of its own. It can stand
    // anywhere in the source, because the others refer to it by id.
    if (id == normalSource) {
      const Value& current = styles[NORMAL_ID];
      styles = styles.with(NORMAL_ID, current.with("para", merged(current["para"], para))
                                          .with("char", merged(current["char"], character)));
      continue;
    }
    std::optional<std::string> basedOn = linkOf(m.value["basedOn"]);
    // A missing or unknown base, or a link to the style itself, becomes Normal, so that inherited
    // values are found at the end of the chain.
    if (!basedOn || *basedOn == mappedId) basedOn = std::string(NORMAL_ID);
    const std::optional<std::string> next = linkOf(m.value["next"]);
    std::string name = m.value["name"].asString();
    styles = styles.with(mappedId, Value::object({{"id", mappedId},
                                                  {"name", name},
                                                  {"basedOn", *basedOn},
                                                  {"nextStyleId", next ? Value(*next) : Value()},
                                                  {"para", para.with("composer", "greedy")},
                                                  {"char", character}}));
  }
  // Has to wait until all styles are in place: links may point forwards, and a walk stops at a
  // style that is not there yet.
  if (cutLoops(styles, NORMAL_ID)) {
    context.approx(
        "style.basedOn.cycle",
        "Paragraph styles that were based on each other in a loop were rebased on Normal.");
  }
  context.paragraphStyles = styles;

  // Character styles: new ids, based-on links mapped, self-references
  // dropped.
  const Value& charSource = context.model.charStyles;
  // Ids come first here as well, so that a style can be based on one that follows it in the
  // source.
  for (const auto& m : charSource.members()) {
    if (m.value.isObject()) context.characterStyleIds[pubId(m.value, m.key)] = model::newId("cs");
  }
  Value characterStyles = Value::object();
  for (const auto& m : charSource.members()) {
    if (!m.value.isObject()) continue;
    const std::string id = context.characterStyleIds[pubId(m.value, m.key)];
    Value basedOn;
    const auto found = context.characterStyleIds.find(m.value["basedOn"].asString());
    if (found != context.characterStyleIds.end() && found->second != id) basedOn = found->second;
    characterStyles =
        characterStyles.with(id, Value::object({{"id", id},
                                                {"name", m.value["name"].asString()},
                                                {"basedOn", basedOn},
                                                {"char", mapCharProps(context, m.value["char"])}}));
  }
  // Character styles have no common root like Normal, so the empty root makes a cut style end its
  // chain with no base.
  cutLoops(characterStyles, "");
  context.characterStyles = characterStyles;
}

// Gives a mapped id, so the style ids must have been made already. A default that is not set or
// not among the mapped styles falls back to Normal. styleLanguage starts here for paragraphs
// without a style.
std::string defaultParagraphStyle(const MapContext& context) {
  if (context.model.defaultParagraphStyleId) {
    const auto found = context.paragraphStyleIds.find(*context.model.defaultParagraphStyleId);
    if (found != context.paragraphStyleIds.end()) return found->second;
  }
  return std::string(NORMAL_ID);
}

}  // namespace brisle::import::pubmap
