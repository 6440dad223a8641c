#pragma once

// Every change to a publication is a change procedure run on a draft of the
// current version. Running it yields a Change: the new version, which shares
// every untouched node with the old one, and the forward and inverse patches
// between the two. Applying the forward patches to the old version gives a
// tree equal to the new one; applying the inverse patches to the new version
// gives one equal to the old. A procedure that changes nothing observable
// yields no patches, and the "new" version is then the old one itself.
//
// A procedure must not keep the draft after it returns; if it throws,
// nothing has changed and the exception propagates.

#include <functional>

#include "brisle/model/draft.h"
#include "brisle/model/patch.h"
#include "brisle/model/value.h"

namespace brisle::model {

using ChangeProcedure = std::function<void(Draft&)>;

struct Change {
  Value version;
  Patches patches;  // old → new
  Patches inverse;  // new → old

  bool changed() const noexcept { return !patches.empty(); }
};

Change runChange(const Value& doc, const ChangeProcedure& procedure);

// Only the new version, for previews that record nothing.
Value runProcedure(const Value& doc, const ChangeProcedure& procedure);

}  // namespace brisle::model
