/*
 * Checks patches, the small add, replace and remove steps that turn one value tree into another,
 * both when they are applied and when they are worked out from two trees. A patch names its target
 * by path, and patches in a list apply in order, so each path refers to the tree left by the ones
 * before it. Tests of the difference also apply the result, which ties the two halves together.
 * Record members have an order, and that order counts as part of the value.
 */
#include "brisle/model/patch.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "brisle/model/json.h"
#include "history_test_support.h"

namespace brisle::model {
namespace {

using testing::json;
using testing::path;

TEST(ApplyPatches, FollowsRecordAndArraySemantics) {
  struct Case {
    const char* name;
    const char* doc;
    Patch patch;
    const char* expected;
  };
  // Adding to a record sets a member that already exists and keeps its place, while adding to an
  // array inserts and shifts the rest. An index equal to the array length appends.
  const Case cases[] = {
      {"add member appends", R"({"a":1})", {PatchOp::Add, path("b"), 2}, R"({"a":1,"b":2})"},
      {"add existing member sets in place",
       R"({"a":1,"b":2})",
       {PatchOp::Add, path("a"), 3},
       R"({"a":3,"b":2})"},
      {"replace member", R"({"a":1,"b":2})", {PatchOp::Replace, path("b"), 5}, R"({"a":1,"b":5})"},
      {"replace absent member appends",
       R"({"a":1})",
       {PatchOp::Replace, path("b"), 5},
       R"({"a":1,"b":5})"},
      {"remove member", R"({"a":1,"b":2})", {PatchOp::Remove, path("a"), {}}, R"({"b":2})"},
      {"add inserts", R"({"l":[1,2]})", {PatchOp::Add, path("l", 0), 0}, R"({"l":[0,1,2]})"},
      {"add at length appends",
       R"({"l":[1,2]})",
       {PatchOp::Add, path("l", 2), 3},
       R"({"l":[1,2,3]})"},
      {"replace element", R"({"l":[1,2]})", {PatchOp::Replace, path("l", 1), 9}, R"({"l":[1,9]})"},
      {"remove shifts", R"({"l":[1,2,3]})", {PatchOp::Remove, path("l", 0), {}}, R"({"l":[2,3]})"},
      {"replace root", R"({"a":1})", {PatchOp::Replace, {}, json(R"({"z":0})")}, R"({"z":0})"},
      {"nested",
       R"({"a":{"l":[{"t":"x"}]}})",
       {PatchOp::Replace, path("a", "l", 0, "t"), "y"},
       R"({"a":{"l":[{"t":"y"}]}})"},
  };
  for (const auto& c : cases) {
    // applyPatches takes a sequence, so the single patch is wrapped in an array.
    Patch patches[] = {c.patch};
    // Both sides are compared as serialized text, so a member that ends up in the wrong place
    // fails as well as a wrong value.
    EXPECT_EQ(toJson(applyPatches(json(c.doc), patches)), toJson(json(c.expected))) << c.name;
  }
}

TEST(ApplyPatches, RefusesPatchesForAnotherTree) {
  Patch wrong[] = {{PatchOp::Replace, path("missing", "x"), 1}};
  EXPECT_THROW(applyPatches(json(R"({"a":1})"), wrong), std::out_of_range);
  // The array has one element, so an add is possible at index 1 at most, and 3 would leave a gap.
  Patch pastEnd[] = {{PatchOp::Add, path("l", 3), 1}};
  EXPECT_THROW(applyPatches(json(R"({"l":[1]})"), pastEnd), std::out_of_range);
}

TEST(PatchesBetween, DescribesTheDifferenceMinimally) {
  struct Case {
    const char* name;
    const char* from;
    const char* to;
    const char* forward;
  };
  // Arrays are trimmed of their common start and end before the rest is compared. From [1,2,3,9]
  // to [1,5,6,7,9] the 1 and the 9 drop out, then 2 and 3 are replaced and 7 is added at index 3.
  // Removals run from the highest index down so that earlier ones do not shift later targets. As
  // new members are appended, reordering takes a remove and an add: dropping a from a, b and
  // adding it again gives b, a.
  const Case cases[] = {
      {"equal", R"({"a":[1,{"b":2}]})", R"({"a":[1,{"b":2}]})", "[]"},
      {"nested scalar", R"({"a":{"b":{"c":1}}})", R"({"a":{"b":{"c":2}}})",
       R"([{"op":"replace","path":["a","b","c"],"value":2}])"},
      {"member added", R"({"a":1})", R"({"a":1,"b":2})",
       R"([{"op":"add","path":["b"],"value":2}])"},
      {"member removed", R"({"a":1,"b":2,"c":3})", R"({"a":1,"c":3})",
       R"([{"op":"remove","path":["b"]}])"},
      {"members reordered", R"({"a":1,"b":2})", R"({"b":2,"a":1})",
       R"([{"op":"remove","path":["a"]},{"op":"add","path":["a"],"value":1}])"},
      {"new member first", R"({"a":1})", R"({"x":0,"a":1})",
       R"([{"op":"add","path":["x"],"value":0},{"op":"remove","path":["a"]},)"
       R"({"op":"add","path":["a"],"value":1}])"},
      {"insert at front", R"([1,2,3,4])", R"([0,1,2,3,4])",
       R"([{"op":"add","path":[0],"value":0}])"},
      {"delete in the middle", R"([1,2,3,4])", R"([1,2,4])", R"([{"op":"remove","path":[2]}])"},
      {"append", R"([1])", R"([1,2,3])",
       R"([{"op":"add","path":[1],"value":2},{"op":"add","path":[2],"value":3}])"},
      {"truncate removes from the highest index down", R"([1,2,3])", R"([1])",
       R"([{"op":"remove","path":[2]},{"op":"remove","path":[1]}])"},
      {"same length descends", R"([{"t":"a","n":1},{"t":"b"}])", R"([{"t":"a","n":2},{"t":"c"}])",
       R"([{"op":"replace","path":[0,"n"],"value":2},{"op":"replace","path":[1,"t"],"value":"c"}])"},
      {"changed stretch is replaced", R"([1,2,3,9])", R"([1,5,6,7,9])",
       R"([{"op":"replace","path":[1],"value":5},{"op":"replace","path":[2],"value":6},)"
       R"({"op":"add","path":[3],"value":7}])"},
      {"kind change", R"({"a":[1]})", R"({"a":{"0":1}})",
       R"([{"op":"replace","path":["a"],"value":{"0":1}}])"},
      {"root scalar", "1", "2", R"([{"op":"replace","path":[],"value":2}])"},
  };
  for (const auto& c : cases) {
    Value from = json(c.from), to = json(c.to);
    Patches forward = patchesBetween(from, to);
    // This pins the exact patches; the two checks after it would also accept a longer list that
    // reaches the same tree.
    EXPECT_EQ(toJson(patchesToValue(forward)), toJson(json(c.forward))) << c.name;
    EXPECT_EQ(applyPatches(from, forward), to) << c.name;
    // The way back is computed as a difference of its own, so additions are also exercised as
    // removals and the reverse.
    EXPECT_EQ(applyPatches(to, patchesBetween(to, from)), from) << c.name;
  }
}

// A long story edited by inserting one paragraph must not cost one patch per
// shifted paragraph.
TEST(PatchesBetween, InsertingIntoALongArrayIsOnePatch) {
  std::vector<Value> paragraphs;
  for (int i = 0; i < 1000; ++i)
    paragraphs.push_back(Value::object({{"text", std::to_string(i)}}));
  Value from = Value::object({{"paragraphs", Value::array(paragraphs)}});
  // Inserting at index 10 shifts 990 paragraphs, yet the ten before it and the 990 after it match
  // as common start and end, which leaves one add.
  Value to = setIn(from, path("paragraphs"),
                   from["paragraphs"].inserted(10, Value::object({{"text", "new"}})));
  EXPECT_EQ(patchesBetween(from, to).size(), 1u);
  // The opposite direction must be just as cheap: one remove.
  EXPECT_EQ(patchesBetween(to, from).size(), 1u);
}

}  // namespace
}  // namespace brisle::model
