/*
 * Keeps the current document and selection, runs edits through the undo history and tells
 * listeners when something changed. A preview saves the committed document once and shows results
 * computed from it; edits, undo and redo first go back to that saved document. State is updated
 * before emit, so listeners see the finished result.
 */
#include "brisle/model/edit_session.h"

#include <algorithm>

#include "brisle/model/defaults.h"

namespace brisle::model {

namespace {

// Containers are compared by node only, which stays cheap on a large document; an equal but
// separately built object counts as a new version.
bool sameVersion(const Value& a, const Value& b) {
  return a.sameNode(b) || (!a.isObject() && !a.isArray() && a == b);
}

Value emptySelection() {
  return Value::object({{"itemIds", Value::array()}, {"text", Value()}});
}

}  // namespace

EditSession::EditSession(Value doc, UndoHistory history)
    : doc_(std::move(doc)), selection_(emptySelection()), history_(std::move(history)) {}

bool EditSession::apply(const std::string& label, const ChangeProcedure& procedure,
                        const EditOptions& options) {
  if (isPreviewing()) cancelPreview();
  Value before = selection_;
  Value after = options.selectionAfter ? *options.selectionAfter : before;
  Value result =
      history_.apply(doc_, procedure, HistoryOptions{label, options.coalesceKey, before, after});
  // An edit that changes nothing also leaves the selection alone, even when selectionAfter was
  // given.
  if (sameVersion(result, doc_)) return false;
  doc_ = std::move(result);
  stampModified();
  if (options.selectionAfter) selection_ = *options.selectionAfter;
  sanitizeSelection();
  emit();
  return true;
}

void EditSession::stampModified() {
  const Value* meta = doc_.find("meta");
  if (!meta || !meta->isObject()) return;
  doc_ = doc_.with("meta",
                   meta->with("modified", utcTimestamp(static_cast<long long>(history_.now()))));
}

void EditSession::preview(const ChangeProcedure& procedure) {
  // Only the first preview saves the base. Later ones start from it again, so moving by 5 and then
  // by 8 shows a move of 8, not 13.
  if (!previewBase_) previewBase_ = doc_;
  doc_ = runProcedure(*previewBase_, procedure);
  emit();
}

void EditSession::cancelPreview() {
  if (!previewBase_) return;
  doc_ = std::move(*previewBase_);
  previewBase_.reset();
  emit();
}

bool EditSession::commitPreview(const std::string& label, const ChangeProcedure& procedure,
                                const EditOptions& options) {
  // Restored without emit, and cleared before apply runs, so listeners are not shown the old
  // document for a moment before the committed one.
  if (previewBase_) {
    doc_ = std::move(*previewBase_);
    previewBase_.reset();
  }
  bool changed = apply(label, procedure, options);
  // Views still show the preview; they must hear that it is gone.
  if (!changed) emit();
  return changed;
}

bool EditSession::undo() {
  if (isPreviewing()) cancelPreview();
  auto step = history_.undo(doc_);
  if (!step) return false;
  doc_ = std::move(step->doc);
  // A step with a null state leaves the current selection in place.
  if (!step->state.isNull()) selection_ = std::move(step->state);
  sanitizeSelection();
  emit();
  return true;
}

bool EditSession::redo() {
  if (isPreviewing()) cancelPreview();
  auto step = history_.redo(doc_);
  if (!step) return false;
  doc_ = std::move(step->doc);
  if (!step->state.isNull()) selection_ = std::move(step->state);
  sanitizeSelection();
  emit();
  return true;
}

void EditSession::replaceDocument(Value doc) {
  doc_ = std::move(doc);
  // The base comes from the old document; if kept, the next cancelPreview would bring that
  // document back.
  previewBase_.reset();
  history_.clear();
}

void EditSession::sanitizeSelection() {
  if (sanitizer_) selection_ = sanitizer_(doc_, selection_);
}

EditSession::Unsubscribe EditSession::subscribe(Listener listener) {
  std::uint64_t id = listeners_->nextId++;
  listeners_->entries.emplace_back(id, std::make_shared<Listener>(std::move(listener)));
  // The returned function holds only a weak reference, so it may outlive the session and then does
  // nothing.
  std::weak_ptr<Listeners> weak = listeners_;
  return [weak, id] {
    if (auto listeners = weak.lock()) {
      std::erase_if(listeners->entries, [id](const auto& entry) { return entry.first == id; });
    }
  };
}

void EditSession::emit() {
  // Raised before the calls, so a listener that reads the version gets the new one.
  ++version_;
  // A copy, so listeners may subscribe or unsubscribe while being called.
  auto registered = listeners_->entries;
  for (const auto& entry : registered)
    (*entry.second)();
}

}  // namespace brisle::model
