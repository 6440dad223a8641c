/*
 * Turns a story's paragraph nodes into resolved properties, list markers and cache keys, a prefix
 * at a time. A request past the resolved prefix extends it in two passes: the first takes each
 * paragraph's resolved form from the shared memo, the second adds what depends on its place in the
 * story or on the fonts. The free functions at the end then combine such an entry with a page's
 * field values.
 */
#include "layout/story_inputs.h"

#include <algorithm>

#include "brisle/model/json.h"
#include "brisle/model/text.h"
#include "brisle/typeset/compose/lists.h"

namespace brisle::typeset {
namespace {

// Font sizes and line spacing follow the scale; indents, spacing, tab stops
// and baseline shifts are lengths of the layout and do not.
void scaleCharProps(model::CharProps& props, double scale) {
  props.fontSize *= scale;
}

// Builds the part of a paragraph that does not depend on its neighbours. The list marker is left
// out because it does, which lets the memo share this result.
std::shared_ptr<const ResolvedParagraph> resolveParagraph(const model::Value& doc,
                                                          const model::Value& paragraph,
                                                          double scale) {
  auto resolved = std::make_shared<ResolvedParagraph>();
  resolved->paragraph = paragraph;
  resolved->paragraphStyles = doc["paragraphStyles"];
  resolved->characterStyles = doc["characterStyles"];
  resolved->props = model::resolveParagraphProps(doc, paragraph);
  resolved->baseChar = model::resolveParagraphCharProps(doc, paragraph);
  for (const model::Value& run : paragraph["runs"].elements())
    resolved->runProps.push_back(model::resolveRunProps(doc, resolved->baseChar, run));
  // Scaling waits until the runs are resolved against the unscaled base. A run inheriting size 10
  // at scale 0.5 thus ends at 5; scaling the base first would give 2.5.
  if (scale != 1) {
    scaleCharProps(resolved->baseChar, scale);
    for (model::CharProps& props : resolved->runProps)
      scaleCharProps(props, scale);
    // A Multiple value is a factor, not a length, so it stays as it is.
    if (resolved->props.lineSpacing.mode != model::LineSpacingMode::Multiple)
      resolved->props.lineSpacing.value *= scale;
  }

  // The key holds resolved, scaled properties, so each scale that changes them gives another key.
  // A plain run "ab" adds ["ab",0,0, then its properties and a closing bracket.
  std::string& key = resolved->contentKey;
  const auto runs = paragraph["runs"].elements();
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const model::Value& run = runs[i];
    const bool field = model::isFieldRun(run);
    resolved->hasField = resolved->hasField || field;
    key += '[';
    model::appendJson(key, run["text"]);
    key += ',';
    if (field)
      model::appendJson(key, run["field"]);
    else
      key += '0';
    key += ',';
    // A link is written in JSON quotes, so the bare 0 for no link cannot be mistaken for a link
    // "0".
    if (run["link"].isString())
      model::appendJson(key, run["link"]);
    else
      key += '0';
    key += ',';
    model::appendJson(key, model::toValue(resolved->runProps[i]));
    key += ']';
  }
  key += '|';
  model::appendJson(key, model::toValue(resolved->props));
  key += '|';
  model::appendJson(key, model::toValue(resolved->baseChar));
  return resolved;
}

}  // namespace

StoryInputs::StoryInputs(LayoutCaches& caches, const HbFontRegistry& registry,
                         const model::Value& doc, const model::Value& story, double scale)
    : caches_(&caches),
      registry_(&registry),
      doc_(doc),
      paragraphs_(story["paragraphs"]),
      scale_(scale),
      count_(paragraphs_.size()) {}

// The index must be below size(). The reference points into a vector that grows, so a later call
// for a further paragraph can invalidate it.
const StoryParagraph& StoryInputs::paragraph(std::size_t index) const {
  if (index >= resolved_.size()) resolveThrough(index);
  return resolved_[index];
}

// With 150 paragraphs, asking for index 0 resolves 64, index 64 then extends to 128, and index 128
// to 150.
void StoryInputs::resolveThrough(std::size_t index) const {
  // Doubling keeps the marker passes over the prefix linear in all.
  const std::size_t target =
      std::min(count_, std::max({index + 1, 2 * resolved_.size(), std::size_t{64}}));
  const model::Value& paragraphStyles = doc_["paragraphStyles"];
  const model::Value& characterStyles = doc_["characterStyles"];
  const std::string& defaultStyle = doc_["defaultParagraphStyleId"].asString();
  const std::string& lang = doc_["meta"]["lang"].asString();
  const auto paragraphs = paragraphs_.elements();
  const std::size_t first = resolved_.size();
  for (std::size_t i = first; i < target; ++i) {
    const model::Value& paragraph = paragraphs[i];
    KeyBuilder memoKey;
    // The default style and language are read from the document, outside the three nodes keyed by
    // identity, so they are added by content.
    memoKey.add(paragraph.identity())
        .add(paragraphStyles.identity())
        .add(characterStyles.identity())
        .add(scale_)
        .add(std::string_view(defaultStyle))
        .add(std::string_view(lang));
    StoryParagraph entry;
    entry.resolved = caches_->resolved.get(
        memoKey.take(), [&] { return resolveParagraph(doc_, paragraph, scale_); });
    resolved_.push_back(std::move(entry));
  }
  std::vector<model::Value> lists;
  lists.reserve(target);
  // Markers are counted from the story's start, so the list covers old entries too, though only
  // new ones are written below.
  for (const StoryParagraph& entry : resolved_)
    lists.push_back(entry.resolved->props.list);
  const std::vector<std::optional<std::string>> markers = listMarkers(lists);
  const std::string version = std::to_string(registry_->version());
  for (std::size_t i = first; i < target; ++i) {
    StoryParagraph& entry = resolved_[i];
    entry.marker = markers[i];
    entry.key.reserve(entry.resolved->contentKey.size() + 32);
    entry.key = entry.resolved->contentKey;
    entry.key += '|';
    // No marker leaves nothing between the bars, while an empty one would leave a pair of quotes,
    // so the two keys differ.
    if (entry.marker) model::appendJson(entry.key, model::Value(*entry.marker));
    entry.key += '|';
    entry.key += version;
  }
}

std::string paragraphKey(const StoryParagraph& paragraph, const FieldValues& fields) {
  if (!paragraph.resolved->hasField) return paragraph.key;
  std::string key = paragraph.key;
  // All four values go in, whichever field is shown: page 3 of 12 appends |3|12| and then the date
  // and title.
  for (const std::string* value :
       {&fields.pageNumber, &fields.pageCount, &fields.date, &fields.title}) {
    key += '|';
    key += *value;
  }
  return key;
}

// The key is taken as given, so the caller must build it from the same paragraph and fields.
ParagraphInput paragraphInput(const StoryParagraph& paragraph, const FieldValues& fields,
                              std::string key) {
  ParagraphInput input;
  input.para = paragraph.resolved->paragraph;
  input.props = paragraph.resolved->props;
  input.baseChar = paragraph.resolved->baseChar;
  input.runProps = paragraph.resolved->runProps;
  input.fields = fields;
  input.marker = paragraph.marker;
  input.key = std::move(key);
  return input;
}

}  // namespace brisle::typeset
