#pragma once

// The undo history keeps patches, not versions: each entry holds the
// forward and inverse patch lists of one undo step, so memory grows with the
// size of the recorded changes and an old version lives only as long as
// something else refers to it.
//
// Consecutive edits of one kind (a run of typing, a nudge, a slider drag)
// merge into the top entry when they carry the same coalescing key and come
// within `coalesceMs` of the previous one; each merge restarts the window.
// Merging appends the new forward patches and prepends the new inverse ones,
// so an entry always undoes as one step.
//
// The saved marker names the entry that was on top when the publication was
// last saved or opened. Entries are identified by a serial number rather
// than by address, so an entry dropped by the limit can never be confused
// with a newer one. An edit never merges into the saved entry, which is what
// makes undoing back to the saved state exact.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "brisle/model/patch.h"
#include "brisle/model/transaction.h"
#include "brisle/model/value.h"

namespace brisle::model {

// Milliseconds since the Unix epoch; replaceable so tests control time.
using Clock = std::function<double()>;
double systemMilliseconds();

struct HistoryEntry {
  std::string label;
  Patches patches;  // forward, old → new
  Patches inverse;  // new → old
  std::optional<std::string> coalesceKey;
  double time = 0;           // of the latest edit in the entry, milliseconds
  Value before;              // selection before the first edit
  Value after;               // selection after the last edit
  std::uint64_t serial = 0;  // identity for the saved marker, unique per history
};

struct HistoryOptions {
  std::string label;
  std::optional<std::string> coalesceKey;
  Value before;
  Value after;
};

// What undo and redo hand back: the version to make current and the
// selection to restore (the entry's `before` for undo, `after` for redo).
struct HistoryStep {
  Value doc;
  Value state;
};

class UndoHistory {
 public:
  static constexpr std::size_t DEFAULT_LIMIT = 500;
  static constexpr double DEFAULT_COALESCE_MS = 1200;

  explicit UndoHistory(std::size_t limit = DEFAULT_LIMIT, double coalesceMs = DEFAULT_COALESCE_MS,
                       Clock clock = {});

  // Runs the procedure on `doc` and records the change. Returns the new
  // version, or `doc` itself when nothing changed (the redo stack is then
  // left as it was).
  Value apply(const Value& doc, const ChangeProcedure& procedure, const HistoryOptions& options);
  // Records a change computed elsewhere; same rules as `apply`.
  Value record(const Value& doc, Change change, const HistoryOptions& options);

  std::optional<HistoryStep> undo(const Value& doc);
  std::optional<HistoryStep> redo(const Value& doc);

  bool canUndo() const noexcept { return !undoStack_.empty(); }
  bool canRedo() const noexcept { return !redoStack_.empty(); }
  std::optional<std::string> undoLabel() const;
  std::optional<std::string> redoLabel() const;

  // Replaces `after` of the top entry.
  void setAfterState(Value selection);
  // The top entry accepts no further merging.
  void seal();

  void markSaved();
  void markUnsaved();
  bool isDirty() const noexcept;

  // Empties both stacks; the empty history counts as saved.
  void clear();

  const std::deque<HistoryEntry>& undoStack() const noexcept { return undoStack_; }
  const std::deque<HistoryEntry>& redoStack() const noexcept { return redoStack_; }
  std::size_t limit() const noexcept { return limit_; }
  double coalesceMs() const noexcept { return coalesceMs_; }
  // The current time by this history's clock.
  double now() const { return clock_(); }

 private:
  // Saved-marker values besides entry serials (which start at 1).
  static constexpr std::uint64_t EMPTY_STACK = 0;
  static constexpr std::uint64_t NEVER_SAVED = UINT64_MAX;

  std::uint64_t topSerial() const noexcept;

  std::deque<HistoryEntry> undoStack_;  // oldest first
  std::deque<HistoryEntry> redoStack_;  // next redo last
  std::uint64_t savedTop_ = EMPTY_STACK;
  std::uint64_t nextSerial_ = 1;
  std::size_t limit_;
  double coalesceMs_;
  Clock clock_;
};

}  // namespace brisle::model
