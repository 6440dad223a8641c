/*
 * Keeps undo and redo stacks of patch lists rather than whole documents. A recorded change is
 * either merged into the top undo entry or pushed as a new one, and undo and redo move entries
 * between the stacks. The caller holds the document and passes in the current one, which must be
 * the version the top entry's patches apply to. The saved state is remembered as the serial of the
 * entry on top at that time.
 */
#include <chrono>
#include <utility>

#include "brisle/model/history.h"

namespace brisle::model {

double systemMilliseconds() {
  using namespace std::chrono;
  return static_cast<double>(
      duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

UndoHistory::UndoHistory(std::size_t limit, double coalesceMs, Clock clock)
    : limit_(limit),
      coalesceMs_(coalesceMs),
      clock_(clock ? std::move(clock) : systemMilliseconds) {}

Value UndoHistory::apply(const Value& doc, const ChangeProcedure& procedure,
                         const HistoryOptions& options) {
  return record(doc, runChange(doc, procedure), options);
}

Value UndoHistory::record(const Value& doc, Change change, const HistoryOptions& options) {
  // A change without patches leaves the redo stack intact.
  if (change.patches.empty()) return doc;
  double now = clock_();
  HistoryEntry* top = undoStack_.empty() ? nullptr : &undoStack_.back();
  const auto& key = options.coalesceKey;
  // The saved entry must not absorb more edits: merging keeps its serial, so isDirty() would still
  // report the document as saved.
  bool merge = key && top && top->coalesceKey == key && now - top->time < coalesceMs_ &&
               top->serial != savedTop_;
  if (merge) {
    top->patches.insert(top->patches.end(), std::make_move_iterator(change.patches.begin()),
                        std::make_move_iterator(change.patches.end()));
    // Inverses run newest first, so the new ones go ahead of those already stored. The entry's
    // label and before state stay those of the first change.
    change.inverse.insert(change.inverse.end(), std::make_move_iterator(top->inverse.begin()),
                          std::make_move_iterator(top->inverse.end()));
    top->inverse = std::move(change.inverse);
    top->time = now;
    top->after = options.after;
  } else {
    undoStack_.push_back(HistoryEntry{options.label, std::move(change.patches),
                                      std::move(change.inverse), key, now, options.before,
                                      options.after, nextSerial_++});
    // The oldest entries go first. With a limit of 0 even the new entry is dropped.
    while (undoStack_.size() > limit_)
      undoStack_.pop_front();
  }
  redoStack_.clear();
  return std::move(change.version);
}

std::optional<HistoryStep> UndoHistory::undo(const Value& doc) {
  if (undoStack_.empty()) return std::nullopt;
  Value previous = applyPatches(doc, undoStack_.back().inverse);
  redoStack_.push_back(std::move(undoStack_.back()));
  undoStack_.pop_back();
  // The entry has already moved to the redo stack, so its before state is read there.
  return HistoryStep{std::move(previous), redoStack_.back().before};
}

std::optional<HistoryStep> UndoHistory::redo(const Value& doc) {
  if (redoStack_.empty()) return std::nullopt;
  Value next = applyPatches(doc, redoStack_.back().patches);
  undoStack_.push_back(std::move(redoStack_.back()));
  redoStack_.pop_back();
  return HistoryStep{std::move(next), undoStack_.back().after};
}

std::optional<std::string> UndoHistory::undoLabel() const {
  if (undoStack_.empty()) return std::nullopt;
  return undoStack_.back().label;
}

std::optional<std::string> UndoHistory::redoLabel() const {
  if (redoStack_.empty()) return std::nullopt;
  return redoStack_.back().label;
}

void UndoHistory::setAfterState(Value selection) {
  if (!undoStack_.empty()) undoStack_.back().after = std::move(selection);
}

// Without a key the top entry can't merge, so the next change starts a new undo step.
void UndoHistory::seal() {
  if (!undoStack_.empty()) undoStack_.back().coalesceKey.reset();
}

std::uint64_t UndoHistory::topSerial() const noexcept {
  return undoStack_.empty() ? EMPTY_STACK : undoStack_.back().serial;
}

void UndoHistory::markSaved() {
  savedTop_ = topSerial();
}

// Makes the document dirty whatever entry is on top, until markSaved() or clear().
void UndoHistory::markUnsaved() {
  savedTop_ = NEVER_SAVED;
}

bool UndoHistory::isDirty() const noexcept {
  return topSerial() != savedTop_;
}

void UndoHistory::clear() {
  undoStack_.clear();
  redoStack_.clear();
  savedTop_ = EMPTY_STACK;
}

}  // namespace brisle::model
