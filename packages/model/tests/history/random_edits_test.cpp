// Random edit sequences over random trees: whatever a procedure does, the
// forward patches must turn the old version into the new one, the inverse
// patches must turn it back, untouched subtrees must stay shared, and undo
// and redo must walk back and forth through exactly the recorded versions.

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "brisle/model/history.h"
#include "brisle/model/json.h"
#include "brisle/model/patch.h"
#include "brisle/model/transaction.h"
#include "history_test_support.h"

namespace brisle::model {
namespace {

// Push differs from the other kinds in its path, which names the array itself; the other kinds
// name the element or member being edited.
enum class EditKind { Set, Remove, Insert, Push };

// One step of a random procedure, kept as data so that it can be replayed on a Draft later. A
// Remove carries a null value.
struct Edit {
  EditKind kind;
  Path path;
  Value value;
  // Filled in by the caller, not by RandomTrees::edit, and read only when replay runs with
  // ReadBack::Yes. A test that leaves it unset must replay with ReadBack::No.
  Value after;  // the whole tree after this edit, by the reference
};

// Draws trees and edits from one generator. Each draw advances it, so adding, dropping or
// reordering a call to below changes everything a seed produces afterwards.
class RandomTrees {
 public:
  explicit RandomTrees(unsigned seed) : random_(seed) {}

  // Gives 0 to bound - 1. The bound must be at least 1, since the distribution needs a range that
  // is not empty; callers check for empty containers first.
  int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }

  // The ranges are small on purpose of collisions: a later edit often writes a value that is
  // already there, which must then count as no change.
  Value scalar() {
    switch (below(5)) {
      case 0:
        return Value();
      case 1:
        return Value(below(2) == 0);
      case 2:
        return Value(below(100));
      case 3:
        return Value(std::string(1, static_cast<char>('a' + below(4))));
      default:
        // Quarters from 0 to 2.25 have exact binary forms, so trees can be compared with ==
        // without a tolerance.
        return Value(below(10) / 4.0);
    }
  }

  // Only the six keys k to p exist, so a Set on an object hits both present and absent members.
  std::string key() { return std::string(1, static_cast<char>('k' + below(6))); }

  Value tree(int depth) {
    // At depth 0 no draw is made and a scalar is forced, which bounds the recursion.
    int pick = depth <= 0 ? 0 : below(3);
    if (pick == 0) return scalar();
    // Zero is a possible count, so empty arrays and objects turn up and edits have to cope with
    // them.
    int count = below(5);
    if (pick == 1) {
      std::vector<Value> elements;
      for (int i = 0; i < count; ++i)
        elements.push_back(tree(depth - 1));
      return Value::array(std::move(elements));
    }
    ObjectBuilder record;
    for (int i = 0; i < count; ++i)
      record.set(key(), tree(depth - 1));
    return std::move(record).build();
  }

  // A random container path in `root`: descend while a coin says so.
  Path containerPath(const Value& root) {
    Path at;
    const Value* node = &root;
    // Each round collects the children that are containers and steps into one of them. The walk
    // ends for certain because the tree is finite, and it may end at once with the empty path,
    // which means the root.
    while (true) {
      std::vector<std::size_t> containers;
      for (std::size_t i = 0; i < node->size(); ++i) {
        // Members are addressed by position here, so one index serves both arrays and objects.
        const Value& child = node->isArray() ? (*node)[i] : node->members()[i].value;
        if (child.isArray() || child.isObject()) containers.push_back(i);
      }
      // The empty test must come first: it also keeps the next statement from calling below(0).
      if (containers.empty() || below(3) == 0) return at;
      std::size_t i =
          containers[static_cast<std::size_t>(below(static_cast<int>(containers.size())))];
      if (node->isArray()) {
        at.emplace_back(i);
        node = &(*node)[i];
      } else {
        at.emplace_back(node->members()[i].key);
        node = &node->members()[i].value;
      }
    }
  }

  // An edit valid on `root`, applied to `root` as the reference result.
  Edit edit(Value& root) {
    Path container = containerPath(root);
    // Each branch below finishes reading node before root is reassigned, because node may refer
    // into the tree that the assignment replaces.
    const Value& node = getIn(root, container);
    Path target = container;
    if (node.isObject()) {
      // A removal picks a key the object has, so the edit is valid; otherwise a Set takes any of
      // the six keys, new or present.
      bool remove = !node.empty() && below(3) == 0;
      target.emplace_back(
          remove
              ? node.members()[static_cast<std::size_t>(below(static_cast<int>(node.size())))].key
              : key());
      if (remove) {
        // The reference result is built with the value operations on whole trees and not through a
        // Draft, so the two can be compared as separate computations.
        root = setIn(root, container, node.without(std::get<std::string>(target.back())));
        return {EditKind::Remove, target, {}};
      }
      Value value = tree(2);
      root = setIn(root, target, value);
      return {EditKind::Set, target, value};
    }
    Value value = tree(2);
    int size = static_cast<int>(node.size());
    // An empty array has no index to set or remove, so 2 + below(2) leaves only insert (2) and
    // push (3).
    int choice = size == 0 ? 2 + below(2) : below(4);
    switch (choice) {
      case 0: {
        auto index = static_cast<std::size_t>(below(size));
        target.emplace_back(index);
        root = setIn(root, target, value);
        return {EditKind::Set, target, value};
      }
      case 1: {
        auto index = static_cast<std::size_t>(below(size));
        target.emplace_back(index);
        root = setIn(root, container, node.erased(index));
        return {EditKind::Remove, target, {}};
      }
      case 2: {
        // The index may equal the size, which inserts at the end: an array of 3 accepts 0 to 3.
        auto index = static_cast<std::size_t>(below(size + 1));
        target.emplace_back(index);
        root = setIn(root, container, node.inserted(index, value));
        return {EditKind::Insert, target, value};
      }
      default:
        root = setIn(root, container, node.pushed(value));
        return {EditKind::Push, container, value};
    }
  }

 private:
  std::mt19937 random_;
};

enum class ReadBack { No, Yes };

// Replays edits on a draft; reading the whole tree back between edits also
// exercises the overlay's cached reads followed by further edits.
void replay(Draft& draft, const std::vector<Edit>& edits, ReadBack readBack = ReadBack::No) {
  // The assertions in this loop are fatal only to replay itself: a failure returns from here, and
  // the calling test goes on with a partly edited draft.
  for (const auto& edit : edits) {
    switch (edit.kind) {
      case EditKind::Set:
        draft.set(edit.path, edit.value);
        break;
      case EditKind::Remove:
        draft.remove(edit.path);
        break;
      case EditKind::Insert:
        draft.insert(edit.path, edit.value);
        break;
      case EditKind::Push:
        draft.push(edit.path, edit.value);
        break;
    }
    if (readBack == ReadBack::No) continue;
    // A push path is already the container; the others lose their last step to reach it.
    Path container = edit.path;
    if (edit.kind != EditKind::Push) container.pop_back();
    ASSERT_EQ(draft.size(container), getIn(edit.after, container).size());
    if (edit.kind == EditKind::Set) {
      ASSERT_TRUE(draft.has(edit.path));
    }
    // Only objects are checked. After removing index 0 of a two-element array, the second element
    // moves to 0 and the path still exists.
    if (edit.kind == EditKind::Remove && getIn(edit.after, container).isObject()) {
      ASSERT_FALSE(draft.has(edit.path));
    }
    ASSERT_EQ(draft.current(), edit.after);
  }
}

// The root is always an object, so the first step of an edit path is a string key. The "list"
// member guarantees at least one array in the starting tree, even if the other members all come
// out as scalars.
Value randomRoot(RandomTrees& trees) {
  ObjectBuilder root;
  for (const char* key : {"r0", "r1", "r2", "r3", "r4", "r5"})
    root.set(key, trees.tree(4));
  root.set("list", Value::array({trees.tree(3), trees.tree(3), trees.tree(3)}));
  return std::move(root).build();
}

TEST(RandomEdits, PatchesAreExactInversesAndUntouchedNodesStayShared) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    RandomTrees trees(seed);
    Value old = randomRoot(trees);
    Value expected = old;
    std::vector<Edit> edits;
    int count = 1 + trees.below(8);
    for (int i = 0; i < count; ++i) {
      edits.push_back(trees.edit(expected));
      // Snapshot of the reference tree after this edit, needed by the read-back checks in replay.
      edits.back().after = expected;
    }
    // Odd seeds read the draft between edits and even seeds do not, so both ways of using a draft
    // are covered.
    ReadBack readBack = seed % 2 ? ReadBack::Yes : ReadBack::No;

    Change change = runChange(old, [&](Draft& draft) { replay(draft, edits, readBack); });
    ASSERT_EQ(change.version, expected) << "seed " << seed;
    // Edits that cancel out, such as setting a new key and removing it again, must leave no
    // patches at all.
    EXPECT_EQ(change.patches.empty(), old == expected) << "seed " << seed;
    EXPECT_EQ(applyPatches(old, change.patches), change.version)
        << "seed " << seed << " " << toJson(patchesToValue(change.patches));
    EXPECT_EQ(applyPatches(change.version, change.inverse), old)
        << "seed " << seed << " " << toJson(patchesToValue(change.inverse));

    // Only the first step of each path is kept, so sharing is checked per top-level member, not
    // for siblings deeper inside a touched one.
    std::set<std::string> touched;
    for (const auto& edit : edits) {
      if (!edit.path.empty()) touched.insert(std::get<std::string>(edit.path.front()));
    }
    for (const auto& member : old.members()) {
      if (touched.count(member.key) || !(member.value.isArray() || member.value.isObject())) {
        continue;
      }
      EXPECT_TRUE(change.version[member.key].sameNode(member.value))
          << "seed " << seed << " key " << member.key;
    }
  }
}

TEST(RandomEdits, UndoAndRedoWalkThroughTheRecordedVersions) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    RandomTrees trees(seed);
    double now = 0;
    // The limit is far above the 40 steps, so no entry is dropped and undo can reach the first
    // version. The clock reads now by reference and moves only when the loop moves it.
    UndoHistory history(10000, 1200, [&now] { return now; });
    Value doc = randomRoot(trees);
    // versionAtSize[k]: the version that is current when k entries are on
    // the undo stack (the latest one, since merging moves it forward).
    std::vector<Value> versionAtSize{doc};
    for (int step = 0; step < 40; ++step) {
      // With a window of 1200, a pause of 2000 prevents merging while 300 allows it for equal
      // keys.
      now += trees.below(3) == 0 ? 2000 : 300;
      Value expected = doc;
      std::vector<Edit> edits;
      int count = 1 + trees.below(3);
      for (int i = 0; i < count; ++i)
        edits.push_back(trees.edit(expected));
      std::optional<std::string> key;
      if (trees.below(2) == 0) key = trees.below(2) == 0 ? "typing" : "nudge";
      doc = history.apply(
          doc, [&](Draft& draft) { replay(draft, edits); }, HistoryOptions{"Step", key, {}, {}});
      ASSERT_EQ(doc, expected) << "seed " << seed;
      // A new entry adds a slot, while a merged edit keeps the size and overwrites the last one.
      // With 3 entries the vector holds 4 versions, slot 0 being the original.
      versionAtSize.resize(history.undoStack().size() + 1);
      versionAtSize.back() = doc;
    }
    Value walked = doc;
    while (auto step = history.undo(walked)) {
      walked = step->doc;
      // The stack is read after the undo, so its size is already the slot of the version just
      // reached.
      ASSERT_EQ(walked, versionAtSize[history.undoStack().size()]) << "seed " << seed;
    }
    EXPECT_EQ(walked, versionAtSize.front());
    while (auto step = history.redo(walked)) {
      walked = step->doc;
      ASSERT_EQ(walked, versionAtSize[history.undoStack().size()]) << "seed " << seed;
    }
    EXPECT_EQ(walked, doc);
  }
}

}  // namespace
}  // namespace brisle::model
