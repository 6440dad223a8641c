#pragma once

// Patches describe the difference between two versions of a publication as
// a list of path edits, applied in list order:
//
//  * on a record, "add" and "replace" set the member (an existing member
//    keeps its position, a new one is appended) and "remove" deletes it;
//  * on an array, "add" inserts at the index (the length appends),
//    "replace" sets the element and "remove" deletes it, shifting the rest;
//  * "replace" with an empty path replaces the whole publication.
//
// Patches are computed after the fact by comparing the old and the new tree
// (`patchesBetween`) rather than recorded edit by edit. Because the two trees
// share every untouched node, the comparison skips shared subtrees by
// identity and only walks the containers on the changed paths, which is what
// recording would have cost anyway; in exchange the patches are minimal
// whatever the procedure did (an edit that was undone, or a record rebuilt
// with the same content, yields nothing), and procedures written in the
// functional style over `Value` work as well as those using a `Draft`.
//
// Records are compared member by member. Members whose order changed are
// removed and added again, since "add" appends. Arrays are compared after
// trimming the common prefix and suffix by identity; equal lengths pair the
// remaining elements up and descend into them, otherwise the differing
// elements of the changed stretch are replaced and the surplus is added or
// removed at the end of that stretch (removals from the highest index down).
// Inserting or deleting one paragraph of a long story therefore yields a
// single patch, not one per shifted paragraph.
//
// Patch values share nodes with the versions they came from; a patch list
// keeps alive only the values it names, never a whole version.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "brisle/model/value.h"

namespace brisle::model {

enum class PatchOp : std::uint8_t { Replace, Add, Remove };

// "replace", "add" or "remove".
std::string_view patchOpName(PatchOp op) noexcept;

struct Patch {
  PatchOp op = PatchOp::Replace;
  Path path;
  Value value;  // the new value; null for "remove"

  friend bool operator==(const Patch&, const Patch&) = default;
};

using Patches = std::vector<Patch>;

// The patches that turn `from` into `to`; empty when they are equal.
Patches patchesBetween(const Value& from, const Value& to);

// Applies patches in order. Throws std::out_of_range when a patch names a
// container that does not exist (patches from another history).
Value applyPatches(const Value& doc, std::span<const Patch> patches);

// The JSON form of a patch list: [{"op", "path", "value"}], for diagnostics.
Value patchesToValue(std::span<const Patch> patches);

}  // namespace brisle::model
