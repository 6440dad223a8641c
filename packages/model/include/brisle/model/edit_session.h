#pragma once

// The edit session is the one entry point through which a publication
// changes: it holds the current version, the selection, the undo history,
// the base of a running live preview and the listeners, and it ties them
// together the same way for every change:
//
//  * `apply` records a labelled change in the history, stamps
//    `meta.modified` on the result in a second, unrecorded step (so undo and
//    redo never restore the timestamp), sanitises the selection and notifies;
//  * previews show the result of a procedure without recording anything;
//    every preview starts again from the version under the first one, so a
//    drag never accumulates rounding, and cancelling restores that very
//    version (same identity, so caches keyed by it still hold);
//  * undo and redo apply the recorded patches and restore the selection of
//    the step.
//
// The editor object builds on it and adds what belongs to the user
// interface; what "sanitising" means (items that no longer exist, text
// positions past the end of a story) is the editor's business and is plugged
// in as a callback.
//
// Selections are plain values (`itemIds`, `text`); being immutable, the copy
// kept in a history entry is simply a shared reference.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "brisle/model/history.h"
#include "brisle/model/transaction.h"
#include "brisle/model/value.h"

namespace brisle::model {

struct EditOptions {
  std::optional<std::string> coalesceKey;
  // The selection to set after the change; absent leaves the selection.
  std::optional<Value> selectionAfter;
};

// Returns the selection that is valid for `doc`.
using SelectionSanitizer = std::function<Value(const Value& doc, const Value& selection)>;

class EditSession {
 public:
  using Listener = std::function<void()>;
  using Unsubscribe = std::function<void()>;

  explicit EditSession(Value doc, UndoHistory history = UndoHistory());

  const Value& doc() const noexcept { return doc_; }
  const Value& selection() const noexcept { return selection_; }
  // Sets the selection without notifying and without sealing the history.
  void setSelection(Value selection) { selection_ = std::move(selection); }
  UndoHistory& history() noexcept { return history_; }
  const UndoHistory& history() const noexcept { return history_; }
  void setSelectionSanitizer(SelectionSanitizer sanitizer) { sanitizer_ = std::move(sanitizer); }

  // True when the publication changed (and listeners were notified).
  bool apply(const std::string& label, const ChangeProcedure& procedure,
             const EditOptions& options = {});

  void preview(const ChangeProcedure& procedure);
  void cancelPreview();
  bool commitPreview(const std::string& label, const ChangeProcedure& procedure,
                     const EditOptions& options = {});
  bool isPreviewing() const noexcept { return previewBase_.has_value(); }

  // True when there was a step to undo or redo.
  bool undo();
  bool redo();

  bool dirty() const noexcept { return history_.isDirty(); }

  // Makes `doc` current with an empty history and no preview, without
  // notifying: the caller resets its own state, sets the saved marker and
  // then calls `emit`.
  void replaceDocument(Value doc);

  Unsubscribe subscribe(Listener listener);
  std::uint64_t getVersion() const noexcept { return version_; }
  // Increments the version and calls every listener registered now; a
  // listener may unsubscribe itself or others during the call.
  void emit();

 private:
  struct Listeners {
    std::uint64_t nextId = 1;
    std::vector<std::pair<std::uint64_t, std::shared_ptr<Listener>>> entries;
  };

  void sanitizeSelection();
  void stampModified();

  Value doc_;
  Value selection_;
  UndoHistory history_;
  std::optional<Value> previewBase_;
  std::uint64_t version_ = 0;
  std::shared_ptr<Listeners> listeners_ = std::make_shared<Listeners>();
  SelectionSanitizer sanitizer_;
};

}  // namespace brisle::model
