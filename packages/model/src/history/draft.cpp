#include "brisle/model/draft.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace brisle::model {

struct Draft::Slot {
  Value value;                        // the value here, or the original of `work`
  std::unique_ptr<Draft::Work> work;  // set while this container is being edited
  bool assigned = false;              // `value` was put here by the procedure
};

// A container being edited. Objects hold a private copy of their members,
// with the keys in a parallel list so that the slots stay one flat vector.
// Arrays start sparse: only the elements an edit passes through get a slot,
// so retyping a letter in one paragraph of a long story never copies the
// story's paragraph list into the overlay; the first insertion or removal
// makes the array dense (a slot per element).
struct Draft::Work {
  explicit Work(const Value& from) : original(from), isObject(from.isObject()) {
    if (!isObject) return;
    keys.reserve(from.size());
    slots.reserve(from.size());
    for (const auto& member : from.members()) {
      keys.push_back(member.key);
      slots.push_back(Slot{member.value, nullptr, false});
    }
  }

  // Elements of an array, members of an object.
  std::size_t length() const { return sparse ? original.size() : slots.size(); }

  // The slot of an element below `length()`, created on first use while the
  // array is sparse.
  Slot& element(std::size_t index) {
    if (!sparse) return slots[index];
    if (Slot* slot = touchedElement(index)) return *slot;
    touched.emplace_back(index, Slot{original[index], nullptr, false});
    return touched.back().second;
  }

  Slot* touchedElement(std::size_t index) {
    for (auto& [at, slot] : touched) {
      if (at == index) return &slot;
    }
    return nullptr;
  }

  void makeDense() {
    if (!sparse) return;
    auto elements = original.elements();
    slots.reserve(elements.size() + 1);
    for (const auto& element : elements)
      slots.push_back(Slot{element, nullptr, false});
    for (auto& [at, slot] : touched)
      slots[at] = std::move(slot);
    touched.clear();
    sparse = false;
  }

  // Position of a member, trying the original's position first: keys are
  // only ever appended or erased, so it is usually still right.
  std::ptrdiff_t indexOf(std::string_view key) const {
    std::ptrdiff_t hint = original.indexOf(key);
    if (hint >= 0 && static_cast<std::size_t>(hint) < keys.size() &&
        keys[static_cast<std::size_t>(hint)] == key) {
      return hint;
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == key) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
  }

  Value original;
  bool isObject;
  bool sparse = !isObject;
  std::vector<std::string> keys;                      // objects only, parallel to `slots`
  std::vector<Slot> slots;                            // objects and dense arrays
  std::vector<std::pair<std::size_t, Slot>> touched;  // sparse arrays
  // The value this container currently stands for, built on demand for
  // reads and dropped by every edit below it.
  Value snapshot;
  bool snapshotValid = false;
};

namespace {

using Slot = Draft::Slot;
using Work = Draft::Work;

bool isContainer(const Value& value) {
  return value.isObject() || value.isArray();
}

// Same node, or equal scalars and strings: no change for the diff.
bool identical(const Value& a, const Value& b) {
  return a.sameNode(b) || (!isContainer(a) && !isContainer(b) && a == b);
}

[[noreturn]] void missingStep(const Path& path, std::size_t depth) {
  Path prefix(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(depth + 1));
  throw std::out_of_range("no such container at " + pathToString(prefix));
}

enum class Want { Object, Array };

Want wantFor(const PathSegment& segment) {
  return std::holds_alternative<std::string>(segment) ? Want::Object : Want::Array;
}

// Makes the container in `slot` editable and forgets its cached value, since
// the caller is about to change something below it.
Work& open(Slot& slot, Want want, const Path& path, std::size_t depth) {
  if (!slot.work) {
    bool fits = want == Want::Object ? slot.value.isObject() : slot.value.isArray();
    if (!fits) missingStep(path, depth);
    slot.work = std::make_unique<Work>(slot.value);
  } else if (slot.work->isObject != (want == Want::Object)) {
    missingStep(path, depth);
  }
  slot.work->snapshotValid = false;
  slot.work->snapshot = Value();
  return *slot.work;
}

Slot* childSlot(Work& work, const PathSegment& segment) {
  if (const auto* key = std::get_if<std::string>(&segment)) {
    auto at = work.indexOf(*key);
    return at < 0 ? nullptr : &work.slots[static_cast<std::size_t>(at)];
  }
  std::size_t index = std::get<std::size_t>(segment);
  return index < work.length() ? &work.element(index) : nullptr;
}

// Opens every container from the root down to the parent of the path's
// last step and returns the parent.
Work& openParent(Slot& root, const Path& path) {
  Slot* slot = &root;
  for (std::size_t depth = 0; depth + 1 < path.size(); ++depth) {
    Work& work = open(*slot, wantFor(path[depth]), path, depth);
    slot = childSlot(work, path[depth]);
    if (!slot) missingStep(path, depth);
  }
  return open(*slot, wantFor(path.back()), path, path.size() - 1);
}

void assign(Slot& slot, Value value) {
  slot.value = std::move(value);
  slot.work.reset();
  slot.assigned = true;
}

// Reads build a value and keep the overlay; freezing consumes the overlay,
// moving each child into the new node instead of copying it, which spares
// a reference-count round trip on every element of a long array.
enum class Use { Keep, Consume };

Value build(Work& work, Use use);

Value valueOf(Slot& slot, Use use) {
  if (slot.work) return build(*slot.work, use);
  return use == Use::Consume ? std::move(slot.value) : slot.value;
}

// The child to store in the new container: an edited or assigned child
// that equals the original's child at the same place becomes that child, so
// identity survives edits that changed nothing.
Value settle(Slot& slot, const Value* original, Use use) {
  bool touched = slot.work || slot.assigned;
  Value child = valueOf(slot, use);
  if (original && touched && !child.sameNode(*original)) {
    if (identical(child, *original) || (slot.assigned && child == *original)) return *original;
  }
  return child;
}

Value buildObject(Work& work, Use use) {
  auto originals = work.original.members();
  bool unchanged = originals.size() == work.slots.size();
  std::vector<Member> members;
  members.reserve(work.slots.size());
  for (std::size_t i = 0; i < work.slots.size(); ++i) {
    bool inPlace = i < originals.size() && originals[i].key == work.keys[i];
    const Value* original = inPlace ? &originals[i].value : work.original.find(work.keys[i]);
    Value child = settle(work.slots[i], original, use);
    unchanged = unchanged && inPlace && identical(child, *original);
    std::string key = use == Use::Consume ? std::move(work.keys[i]) : work.keys[i];
    members.push_back(Member{std::move(key), std::move(child)});
  }
  if (unchanged) return work.original;
  return Value::object(std::move(members));
}

Value buildSparseArray(Work& work, Use use) {
  auto originals = work.original.elements();
  bool unchanged = true;
  std::vector<Value> settled;
  settled.reserve(work.touched.size());
  for (auto& [at, slot] : work.touched) {
    settled.push_back(settle(slot, &originals[at], use));
    unchanged = unchanged && identical(settled.back(), originals[at]);
  }
  if (unchanged) return work.original;
  std::vector<Value> elements(originals.begin(), originals.end());
  for (std::size_t i = 0; i < settled.size(); ++i) {
    elements[work.touched[i].first] = std::move(settled[i]);
  }
  return Value::array(std::move(elements));
}

Value buildArray(Work& work, Use use) {
  if (work.sparse) return buildSparseArray(work, use);
  auto originals = work.original.elements();
  bool unchanged = originals.size() == work.slots.size();
  std::vector<Value> elements;
  elements.reserve(work.slots.size());
  for (std::size_t i = 0; i < work.slots.size(); ++i) {
    Slot& slot = work.slots[i];
    const Value* original = i < originals.size() ? &originals[i] : nullptr;
    if (!slot.work && !slot.assigned) {
      // An element the procedure never touched, perhaps shifted.
      unchanged = unchanged && identical(slot.value, *original);
      elements.push_back(use == Use::Consume ? std::move(slot.value) : slot.value);
      continue;
    }
    Value child = settle(slot, original, use);
    unchanged = unchanged && identical(child, *original);
    elements.push_back(std::move(child));
  }
  if (unchanged) return work.original;
  return Value::array(std::move(elements));
}

Value build(Work& work, Use use) {
  if (work.snapshotValid) return work.snapshot;
  Value built = work.isObject ? buildObject(work, use) : buildArray(work, use);
  if (use == Use::Keep) {
    work.snapshot = built;
    work.snapshotValid = true;
  }
  return built;
}

}  // namespace

Draft::Draft(Value base) : base_(std::move(base)), root_(std::make_unique<Slot>()) {
  root_->value = base_;
}
Draft::~Draft() = default;
Draft::Draft(Draft&&) noexcept = default;
Draft& Draft::operator=(Draft&&) noexcept = default;

// Where a path ends: at a slot of the overlay, or inside a plain value that
// no edit has reached.
struct Draft::Location {
  Slot* slot = nullptr;
  Value value;
};

Draft::Location Draft::locate(const Path& path) const {
  Slot* slot = root_.get();
  for (std::size_t depth = 0; depth < path.size(); ++depth) {
    if (!slot->work) {
      Path rest(path.begin() + static_cast<std::ptrdiff_t>(depth), path.end());
      return {nullptr, getIn(slot->value, rest)};
    }
    Work& work = *slot->work;
    if (work.isObject != std::holds_alternative<std::string>(path[depth])) return {};
    if (work.sparse) {
      std::size_t index = std::get<std::size_t>(path[depth]);
      slot = work.touchedElement(index);
      if (!slot) {
        Path rest(path.begin() + static_cast<std::ptrdiff_t>(depth) + 1, path.end());
        return {nullptr, getIn(work.original[index], rest)};
      }
      continue;
    }
    slot = childSlot(work, path[depth]);
    if (!slot) return {};
  }
  return {slot, {}};
}

Value Draft::get(const Path& path) const {
  Location found = locate(path);
  return found.slot ? valueOf(*found.slot, Use::Keep) : found.value;
}

bool Draft::has(const Path& path) const {
  if (path.empty()) return true;
  Location parent = locate(Path(path.begin(), path.end() - 1));
  const auto* key = std::get_if<std::string>(&path.back());
  if (parent.slot && parent.slot->work) {
    const Work& work = *parent.slot->work;
    if (work.isObject != (key != nullptr)) return false;
    return key ? work.indexOf(*key) >= 0 : std::get<std::size_t>(path.back()) < work.length();
  }
  const Value& container = parent.slot ? parent.slot->value : parent.value;
  if (key) return container.has(*key);
  return container.isArray() && std::get<std::size_t>(path.back()) < container.size();
}

// Sizes are answered without building the container, so loops over a long
// array being edited stay linear.
std::size_t Draft::size(const Path& path) const {
  Location found = locate(path);
  if (!found.slot) return found.value.size();
  if (found.slot->work) return found.slot->work->length();
  return found.slot->value.size();
}

void Draft::set(const Path& path, Value value) {
  if (path.empty()) {
    assign(*root_, std::move(value));
    return;
  }
  Work& parent = openParent(*root_, path);
  if (const auto* key = std::get_if<std::string>(&path.back())) {
    if (Slot* slot = childSlot(parent, *key)) {
      assign(*slot, std::move(value));
    } else {
      parent.keys.push_back(*key);
      parent.slots.push_back(Slot{std::move(value), nullptr, true});
    }
    return;
  }
  Slot* slot = childSlot(parent, path.back());
  if (!slot) throw std::out_of_range("no element at " + pathToString(path));
  assign(*slot, std::move(value));
}

void Draft::remove(const Path& path) {
  if (path.empty()) throw std::out_of_range("cannot remove the root");
  Work& parent = openParent(*root_, path);
  if (const auto* key = std::get_if<std::string>(&path.back())) {
    auto at = parent.indexOf(*key);
    if (at >= 0) {
      parent.keys.erase(parent.keys.begin() + at);
      parent.slots.erase(parent.slots.begin() + at);
    }
    return;
  }
  std::size_t index = std::get<std::size_t>(path.back());
  if (index >= parent.length()) throw std::out_of_range("no element at " + pathToString(path));
  parent.makeDense();
  parent.slots.erase(parent.slots.begin() + static_cast<std::ptrdiff_t>(index));
}

void Draft::insert(const Path& path, Value value) {
  if (path.empty() || !std::holds_alternative<std::size_t>(path.back())) {
    throw std::out_of_range("insert needs an array index at " + pathToString(path));
  }
  Work& parent = openParent(*root_, path);
  std::size_t index = std::get<std::size_t>(path.back());
  if (index > parent.length()) throw std::out_of_range("no position " + pathToString(path));
  parent.makeDense();
  parent.slots.insert(parent.slots.begin() + static_cast<std::ptrdiff_t>(index),
                      Slot{std::move(value), nullptr, true});
}

void Draft::push(const Path& path, Value value) {
  Path end = path;
  end.emplace_back(std::size_t{0});
  Work& parent = openParent(*root_, end);
  parent.makeDense();
  parent.slots.push_back(Slot{std::move(value), nullptr, true});
}

Value Draft::freeze() && {
  Value result = valueOf(*root_, Use::Consume);
  if (root_->assigned && !result.sameNode(base_) && result == base_) result = base_;
  root_ = std::make_unique<Slot>();
  base_ = Value();
  return result;
}

}  // namespace brisle::model
