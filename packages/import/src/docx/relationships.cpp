/*
 * Builds the map from relationship id to link target, skipping an entry that lacks one of its
 * three attributes.
 */
#include "docx/relationships.h"

#include "docx/wordml.h"

namespace brisle::import::docx {

HyperlinkTargets readHyperlinkTargets(const MarkupNode& relationshipsPart) {
  HyperlinkTargets targets;
  const MarkupNode* relationships = relationshipsPart.child("Relationships");
  if (!relationships) return targets;
  forEachElement(*relationships, [&](const MarkupNode& relationship) {
    if (relationship.name != "Relationship") return;
    const std::string* type = relationship.attr("Type");
    const std::string* id = relationship.attr("Id");
    const std::string* target = relationship.attr("Target");
    // Only the end of the type is compared, so the URI before "hyperlink" may vary; emplace keeps
    // the first target of a repeated id.
    if (type && id && target && type->ends_with("hyperlink")) targets.emplace(*id, *target);
  });
  return targets;
}

}  // namespace brisle::import::docx
