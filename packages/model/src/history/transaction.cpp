/*
 * Runs a procedure on a draft and derives both patch lists by comparing the two document versions.
 */
#include "brisle/model/transaction.h"

#include <utility>

namespace brisle::model {

Value runProcedure(const Value& doc, const ChangeProcedure& procedure) {
  Draft draft(doc);
  procedure(draft);
  return std::move(draft).freeze();
}

Change runChange(const Value& doc, const ChangeProcedure& procedure) {
  Value version = runProcedure(doc, procedure);
  if (version.sameNode(doc)) return Change{doc, {}, {}};
  Patches forward = patchesBetween(doc, version);
  // Edits that cancel out count as no change, so the caller gets its original doc back.
  if (forward.empty()) return Change{doc, {}, {}};
  Patches inverse = patchesBetween(version, doc);
  return Change{std::move(version), std::move(forward), std::move(inverse)};
}

}  // namespace brisle::model
