/*
 * Adds, replaces and deletes the document's colour swatches. Colours elsewhere refer to a swatch
 * by id, so deleting one first walks the collections that can hold colours and puts the resolved
 * colour in place of each reference. The walk returns the original node wherever nothing changed,
 * which lets the caller write back only the collections that were affected.
 */
#include <vector>

#include "brisle/model/color.h"
#include "brisle/model/style_ops.h"
#include "operations/operation_support.h"

namespace brisle::model {

using namespace operations;

namespace {

// Where swatch references can live.
constexpr std::string_view COLOURED_COLLECTIONS[] = {"pages", "masters", "stories",
                                                     "paragraphStyles", "characterStyles"};

bool isReferenceTo(const Value& value, std::string_view swatchId) {
  return value.isObject() && value["space"].asStringView() == "swatch" &&
         value["id"].asStringView() == swatchId;
}

// The value with every reference to the swatch replaced by its resolved
// colour; the same node when there is none.
Value withoutReferences(const Value& value, std::string_view swatchId, const Value& doc) {
  // Scalars have no node identity to compare; they never hold a reference.
  if (!value.isArray() && !value.isObject()) return value;
  // A reference is replaced whole, so its own members are not searched.
  if (isReferenceTo(value, swatchId)) return resolveColor(value, doc);
  if (value.isArray()) {
    std::vector<Value> elements;
    bool changed = false;
    for (const Value& element : value.elements()) {
      elements.push_back(withoutReferences(element, swatchId, doc));
      // Comparing identities, not contents, shows cheaply whether anything below was replaced, and
      // an untouched array is returned as it came.
      changed = changed || elements.back().identity() != element.identity();
    }
    return changed ? Value::array(std::move(elements)) : value;
  }
  if (value.isObject()) {
    Value result = value;
    for (const Member& member : value.members()) {
      Value next = withoutReferences(member.value, swatchId, doc);
      if (next.identity() != member.value.identity()) result = result.with(member.key, next);
    }
    return result;
  }
  return value;
}

// Gives the position of the first swatch with this id, or -1.
std::ptrdiff_t swatchIndex(const Value& swatches, std::string_view id) {
  auto elements = swatches.elements();
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (elements[i]["id"].asStringView() == id) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

}  // namespace

void defineSwatch(Draft& doc, const Value& swatch) {
  Value swatches = doc.get(keyPath("swatches"));
  std::ptrdiff_t index = swatchIndex(swatches, swatch["id"].asStringView());
  if (index >= 0) {
    // Redefining a swatch overwrites it in place, so it keeps its position in the list; a new one
    // goes to the end.
    doc.set({std::string("swatches"), static_cast<std::size_t>(index)}, swatch);
  } else if (swatches.isArray()) {
    doc.push(keyPath("swatches"), swatch);
  } else {
    doc.set(keyPath("swatches"), Value::array({swatch}));
  }
}

void deleteSwatch(Draft& doc, std::string_view id) {
  // References are resolved against this state, in which the swatch still exists. Removing it
  // before the loop's lookups would leave them no colour to resolve to.
  Value current = doc.current();
  std::ptrdiff_t index = swatchIndex(current["swatches"], id);
  if (index < 0) return;
  // A collection that comes to hold colours has to be added to the list, or its references would
  // outlive the swatch.
  for (std::string_view collection : COLOURED_COLLECTIONS) {
    const Value& records = current[collection];
    Value next = withoutReferences(records, id, current);
    if (next.identity() != records.identity()) doc.set(keyPath(collection), next);
  }
  doc.remove({std::string("swatches"), static_cast<std::size_t>(index)});
}

}  // namespace brisle::model
