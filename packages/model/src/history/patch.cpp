/*
 * Finds the patches that turn one value into another, replays patches on a document, and writes
 * them out as values. Differ walks both values together and records changes in the order they must
 * be applied: each path refers to the document as the earlier patches left it. applyOne sends them
 * to a Draft, whose rules the diff depends on: a new key is appended, an existing key keeps its
 * place, and an array insertion shifts what follows.
 */
#include "brisle/model/patch.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "brisle/model/draft.h"

namespace brisle::model {

namespace {

bool isContainer(const Value& value) {
  return value.isObject() || value.isArray();
}

// False for two separate containers even when their contents are equal. diff then goes inside
// them, and finds nothing to record if they match.
bool identical(const Value& a, const Value& b) {
  return a.sameNode(b) || (!isContainer(a) && !isContainer(b) && a == b);
}

// path_ is the position of the values being compared. Each helper that appends a segment removes
// it again, so the path is back to its former state when the helper returns.
class Differ {
 public:
  explicit Differ(Patches& out) : out_(out) {}

  void diff(const Value& from, const Value& to) {
    if (identical(from, to)) return;
    if (from.isObject() && to.isObject()) {
      diffRecords(from, to);
    } else if (from.isArray() && to.isArray()) {
      diffArrays(from, to);
    } else {
      // Different types, or unequal scalars, have nothing in common to compare, so the value is
      // replaced whole.
      emit(PatchOp::Replace, to);
    }
  }

 private:
  void emit(PatchOp op, Value value) { out_.push_back(Patch{op, path_, std::move(value)}); }

  template <typename Segment>
  void emitAt(PatchOp op, Segment segment, Value value) {
    path_.emplace_back(std::move(segment));
    emit(op, std::move(value));
    path_.pop_back();
  }

  template <typename Segment>
  void descend(Segment segment, const Value& from, const Value& to) {
    if (identical(from, to)) return;
    path_.emplace_back(std::move(segment));
    diff(from, to);
    path_.pop_back();
  }

  void diffRecords(const Value& from, const Value& to) {
    for (const auto& member : from.members()) {
      if (!to.has(member.key)) emitAt(PatchOp::Remove, member.key, Value());
    }
    // The longest prefix of `to` whose members were in `from` in the same
    // relative order is compared in place. The rest is removed (where it
    // existed) and added again, since adding appends: that reproduces the
    // new order exactly.
    auto now = to.members();
    std::size_t split = now.size();
    std::ptrdiff_t last = -1;
    for (std::size_t i = 0; i < now.size(); ++i) {
      std::ptrdiff_t at = from.indexOf(now[i].key);
      // A missing key has a negative position and last starts at -1, so this one test stops at new
      // keys and at keys out of order. From {a, b, c} to {a, c, b} the positions are 0, 2, 1: the
      // split is at b, which is removed and appended again.
      if (at <= last) {
        split = i;
        break;
      }
      descend(now[i].key, from.members()[static_cast<std::size_t>(at)].value, now[i].value);
      last = at;
    }
    for (std::size_t i = split; i < now.size(); ++i) {
      // Without this removal the Add would overwrite the member at its old position and the new
      // order would be lost.
      if (from.has(now[i].key)) emitAt(PatchOp::Remove, now[i].key, Value());
      emitAt(PatchOp::Add, now[i].key, now[i].value);
    }
  }

  void diffArrays(const Value& from, const Value& to) {
    auto old = from.elements();
    auto now = to.elements();
    std::size_t shorter = std::min(old.size(), now.size());
    std::size_t prefix = 0;
    while (prefix < shorter && identical(old[prefix], now[prefix]))
      ++prefix;
    std::size_t suffix = 0;
    // The bound keeps the suffix from claiming elements already in the prefix, as with [x, x]
    // against [x].
    while (suffix < shorter - prefix &&
           identical(old[old.size() - 1 - suffix], now[now.size() - 1 - suffix])) {
      ++suffix;
    }
    if (old.size() == now.size()) {
      for (std::size_t i = prefix; i < old.size() - suffix; ++i)
        descend(i, old[i], now[i]);
      return;
    }
    // The length changed: elements of the changed stretch have moved, so
    // they are replaced whole rather than compared with their neighbours.
    std::size_t overlapEnd = shorter - suffix;
    for (std::size_t i = prefix; i < overlapEnd; ++i) {
      if (!identical(old[i], now[i]) && old[i] != now[i]) emitAt(PatchOp::Replace, i, now[i]);
    }
    if (now.size() > old.size()) {
      // Added in ascending order, so each element lands at its final index and pushes the common
      // suffix along.
      for (std::size_t i = overlapEnd; i < overlapEnd + (now.size() - old.size()); ++i) {
        emitAt(PatchOp::Add, i, now[i]);
      }
    } else {
      // Removed from the back, so the indexes still to come stay valid: [a, b, c, d] to [a, d]
      // removes 2 and then 1. The test comes before the decrement, which lets the unsigned index
      // stop at 0.
      for (std::size_t i = overlapEnd + (old.size() - now.size()); i-- > overlapEnd;) {
        emitAt(PatchOp::Remove, i, Value());
      }
    }
  }

  Patches& out_;
  Path path_;
};

void applyOne(Draft& draft, const Patch& patch) {
  if (patch.path.empty()) {
    if (patch.op == PatchOp::Remove) throw std::out_of_range("cannot remove the root");
    draft.set(patch.path, patch.value);
    return;
  }
  bool atIndex = std::holds_alternative<std::size_t>(patch.path.back());
  switch (patch.op) {
    case PatchOp::Replace:
      draft.set(patch.path, patch.value);
      break;
    case PatchOp::Add:
      // At an index, Add shifts later elements; with a key, it sets the member and overwrites one
      // that is already there.
      if (atIndex) {
        draft.insert(patch.path, patch.value);
      } else {
        draft.set(patch.path, patch.value);
      }
      break;
    case PatchOp::Remove:
      // Removing a missing key does nothing, while an index past the end throws.
      draft.remove(patch.path);
      break;
  }
}

Value pathToValue(const Path& path) {
  std::vector<Value> segments;
  segments.reserve(path.size());
  for (const auto& segment : path) {
    if (const auto* key = std::get_if<std::string>(&segment)) {
      segments.emplace_back(*key);
    } else {
      segments.emplace_back(std::get<std::size_t>(segment));
    }
  }
  return Value::array(std::move(segments));
}

}  // namespace

std::string_view patchOpName(PatchOp op) noexcept {
  switch (op) {
    case PatchOp::Replace:
      return "replace";
    case PatchOp::Add:
      return "add";
    case PatchOp::Remove:
      return "remove";
  }
  return "replace";
}

Patches patchesBetween(const Value& from, const Value& to) {
  Patches out;
  Differ(out).diff(from, to);
  return out;
}

Value applyPatches(const Value& doc, std::span<const Patch> patches) {
  if (patches.empty()) return doc;
  // Edits gather in a local draft, so if a patch throws, the caller's document is unchanged. Later
  // patches see the effect of earlier ones, and the new value is built once at the end.
  Draft draft(doc);
  for (const auto& patch : patches)
    applyOne(draft, patch);
  return std::move(draft).freeze();
}

Value patchesToValue(std::span<const Patch> patches) {
  std::vector<Value> list;
  list.reserve(patches.size());
  for (const auto& patch : patches) {
    ObjectBuilder record;
    record.set("op", std::string(patchOpName(patch.op))).set("path", pathToValue(patch.path));
    // Only a removal has no "value", so setting something to null can still be told apart from
    // removing it.
    if (patch.op != PatchOp::Remove) record.set("value", patch.value);
    list.push_back(std::move(record).build());
  }
  return Value::array(std::move(list));
}

}  // namespace brisle::model
