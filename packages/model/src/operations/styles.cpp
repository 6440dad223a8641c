/*
 * Defines and deletes paragraph and character styles, which live in two collections keyed by id. A
 * deletion first moves every reference it handles to a substitute, in the other styles and then in
 * the stories' text, and only then removes the record. The substitute is the deleted style's own
 * parent, so text stays as close as possible in the chain of inheritance. Paragraphs fall back to
 * the default style when there is no parent.
 */
#include <vector>

#include "brisle/model/style_ops.h"
#include "brisle/model/text.h"
#include "operations/operation_support.h"

namespace brisle::model {

using namespace operations;

namespace {

Path stylePath(std::string_view collection, std::string_view id) {
  return {std::string(collection), std::string(id)};
}

void defineStyle(Draft& doc, std::string_view collection, const Value& style) {
  const Value& id = style["id"];
  // A style without a non-empty string id has no key to be stored under and is ignored.
  if (!id.isString() || id.asStringView().empty()) return;
  if (!doc.get(keyPath(collection)).isObject()) doc.set(keyPath(collection), Value::object());
  doc.set(stylePath(collection, id.asStringView()), style);
}

// Re-points `basedOn` (and, for paragraph styles, `nextStyleId`) of the
// other styles in the collection away from the deleted one.
void releaseStyleReferences(Draft& doc, std::string_view collection, std::string_view id,
                            const Value& parent, bool clearNextStyle) {
  // With C based on B and B based on A, deleting B leaves C based on A. If B had a null parent, C
  // gets a null one too.
  Value styles = doc.get(keyPath(collection));
  for (const Member& member : styles.members()) {
    if (member.key == id) continue;
    Value style = member.value;
    if (style["basedOn"].isString() && style["basedOn"].asStringView() == id)
      style = style.with("basedOn", parent);
    if (clearNextStyle && style["nextStyleId"].isString() &&
        style["nextStyleId"].asStringView() == id)
      style = style.with("nextStyleId", nullptr);
    // Styles that held no reference are still the same node and are not written again.
    if (!style.sameNode(member.value)) doc.set(stylePath(collection, member.key), style);
  }
}

bool refersTo(const Value& styleId, std::string_view id) {
  return styleId.isString() && styleId.asStringView() == id;
}

}  // namespace

void defineParagraphStyle(Draft& doc, const Value& style) {
  defineStyle(doc, "paragraphStyles", style);
}

void defineCharacterStyle(Draft& doc, const Value& style) {
  defineStyle(doc, "characterStyles", style);
}

void deleteParagraphStyle(Draft& doc, std::string_view id) {
  Path path = stylePath("paragraphStyles", id);
  Value style = doc.get(path);
  Value defaultId = doc.get(keyPath("defaultParagraphStyleId"));
  // The default paragraph style cannot be deleted, as it is the last resort for paragraphs that
  // lose theirs.
  if (!style.isObject() || refersTo(defaultId, id)) return;
  Value parent = style["basedOn"];
  releaseStyleReferences(doc, "paragraphStyles", id, parent, true);

  Value replacement = parent.isNull() ? defaultId : parent;
  Value stories = doc.get(keyPath("stories"));
  for (const Member& story : stories.members()) {
    auto paragraphs = story.value["paragraphs"].elements();
    // Only style ids are replaced and no paragraph is added or removed, so the indexes stay valid
    // while the draft is written.
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
      if (!refersTo(paragraphs[i]["styleId"], id)) continue;
      doc.set(
          {std::string("stories"), story.key, std::string("paragraphs"), i, std::string("styleId")},
          replacement);
    }
  }
  doc.remove(path);
}

// Unlike paragraphs, runs have no default to fall back on: with a null parent their `styleId`
// becomes null.
void deleteCharacterStyle(Draft& doc, std::string_view id) {
  Path path = stylePath("characterStyles", id);
  Value style = doc.get(path);
  if (!style.isObject()) return;
  Value parent = style["basedOn"];
  releaseStyleReferences(doc, "characterStyles", id, parent, false);

  Value stories = doc.get(keyPath("stories"));
  for (const Member& story : stories.members()) {
    auto paragraphs = story.value["paragraphs"].elements();
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
      const Value& paragraph = paragraphs[i];
      std::vector<Value> runs;
      bool touched = false;
      for (const Value& run : paragraph["runs"].elements()) {
        // Tracks whether a run used the style, so that paragraphs without it are neither rewritten
        // nor normalized.
        touched = touched || refersTo(run["styleId"], id);
        runs.push_back(refersTo(run["styleId"], id) ? run.with("styleId", parent) : run);
      }
      if (!touched) continue;
      // Runs that now format alike merge, as after any text edit.
      doc.set({std::string("stories"), story.key, std::string("paragraphs"), i},
              normalizeRuns(paragraph.with("runs", Value::array(std::move(runs)))));
    }
  }
  doc.remove(path);
}

}  // namespace brisle::model
