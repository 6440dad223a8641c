#pragma once

// A draft is the writable working copy that a change procedure edits. The
// publication itself is an immutable value tree; a draft lets a procedure
// make many edits by path without rebuilding the path from the root at every
// step, and then freezes into a new version that shares every untouched node
// with the version it started from.
//
// Internally the draft keeps a sparse mutable overlay: a container becomes a
// "working" container (a private copy of its member or element list) only
// when an edit passes through it, and only the containers on the changed
// paths are ever copied. Each container is copied at most once per draft, so
// a procedure that pushes a thousand paragraphs pays for one copy of the
// array, not a thousand.
//
// Freezing builds the new nodes bottom-up. A working container whose content
// ended up equal to its original (an edit that was undone, a member set to
// the value it already had) freezes into the original node itself, so "no
// observable change" also means "same identity", and caches keyed by node
// identity keep their entries.
//
// Reads see the draft's own writes. Reading a container that is being edited
// builds a value for it, cached until the next edit below it, so a procedure
// that alternates reads and writes on the same container pays for a rebuild
// per read; read untouched siblings or scalars where possible.

#include <cstddef>
#include <memory>

#include "brisle/model/value.h"

namespace brisle::model {

class Draft {
 public:
  explicit Draft(Value base);
  ~Draft();
  Draft(const Draft&) = delete;
  Draft& operator=(const Draft&) = delete;
  Draft(Draft&&) noexcept;
  Draft& operator=(Draft&&) noexcept;

  // The version this draft started from.
  const Value& base() const noexcept { return base_; }

  // The current value at a path, or null when a step is missing.
  Value get(const Path& path) const;
  bool has(const Path& path) const;
  // Number of elements or members at a path (0 for scalars and missing).
  std::size_t size(const Path& path) const;
  // The whole current tree (same as get({})).
  Value current() const { return get({}); }

  // Edits by path. Every container before the last step must exist and have
  // the kind the step needs (a key steps into an object, an index into an
  // array); otherwise std::out_of_range is thrown and the draft is unchanged.
  //
  // set: the last step names an object member (set or appended) or an
  // existing array element (replaced). An empty path replaces the root.
  void set(const Path& path, Value value);
  // remove: deletes an object member (nothing happens when it is absent) or
  // an array element, shifting the rest down.
  void remove(const Path& path);
  // insert: the last step is an array index <= length; the length appends.
  void insert(const Path& path, Value value);
  // push: appends to the array at path.
  void push(const Path& path, Value value);

  // The new version. The draft is empty afterwards.
  Value freeze() &&;

  // The mutable overlay; opaque outside the implementation.
  struct Slot;
  struct Work;

 private:
  struct Location;
  Location locate(const Path& path) const;

  Value base_;
  std::unique_ptr<Slot> root_;
};

}  // namespace brisle::model
