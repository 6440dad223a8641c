/*
 * Checks the document value type: typed reads with fallbacks, ordered objects, deep equality and
 * updates that return a new value. An update copies the nodes on its path and shares the others,
 * so older versions stay intact and node identity shows what changed.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "brisle/model/value.h"

namespace brisle::model {
namespace {

TEST(Value, ScalarsAndFallbacks) {
  EXPECT_TRUE(Value().isNull());
  EXPECT_EQ(Value(2.5).asNumber(), 2.5);
  // A read of the wrong type gives the fallback, here 7, and converts nothing.
  EXPECT_EQ(Value("x").asNumber(7), 7);
  EXPECT_EQ(Value(3).asString(), "");
  EXPECT_TRUE(Value(true).isTrue());
  // Only the boolean counts as true, not a nonzero number.
  EXPECT_FALSE(Value(1).isTrue());
  // Non-finite numbers cannot live in a publication.
  EXPECT_TRUE(Value(1.0 / 0.0).isNull());
  EXPECT_EQ(Value(-0.0), Value(0));
}

TEST(Value, UpdatesShareUntouchedNodes) {
  Value leaf = Value::object({{"text", "abc"}});
  Value other = Value::object({{"text", "keep"}});
  Value list = Value::array({leaf, other});
  Value root = Value::object({{"runs", list}, {"id", "p"}});

  Value changed = setIn(root, {std::string("runs"), std::size_t{0}, std::string("text")}, "abd");
  EXPECT_EQ(getIn(changed, {std::string("runs"), std::size_t{0}, std::string("text")}).asString(),
            "abd");
  // The old version is untouched and the sibling is the same node.
  EXPECT_EQ(getIn(root, {std::string("runs"), std::size_t{0}, std::string("text")}).asString(),
            "abc");
  // The path ran through "runs" and its item 0, so the list is a new node while item 1 is still
  // the original.
  EXPECT_TRUE(changed["runs"][1].sameNode(other));
  EXPECT_FALSE(changed["runs"].sameNode(list));
  // Index 5 lies past the two items; the update throws and does not extend the list.
  EXPECT_THROW(setIn(root, {std::string("runs"), std::size_t{5}}, 1), std::out_of_range);
}

TEST(Value, ObjectsKeepOrderAndLookUpLargeMaps) {
  std::vector<Member> members;
  // Member i has the key "k" plus 99 - i and the value i, so "k0" holds 99 and "k50" sits at index
  // 49.
  for (int i = 0; i < 100; ++i)
    members.push_back({"k" + std::to_string(99 - i), i});
  Value big = Value::object(members);
  EXPECT_EQ(big["k0"].asNumber(), 99);
  EXPECT_EQ(big.members()[0].key, "k99");
  EXPECT_EQ(big.indexOf("k50"), 49);
  Value smaller = big.without("k99").with("new", true);
  // One member removed and one added keeps the size at 100, with the new one last.
  EXPECT_EQ(smaller.size(), 100u);
  EXPECT_EQ(smaller.members().back().key, "new");
  EXPECT_FALSE(smaller.has("k99"));
  // Duplicate keys keep the first position and the last value.
  Value dup = Value::object({{"a", 1}, {"b", 2}, {"a", 3}});
  EXPECT_EQ(dup.size(), 2u);
  EXPECT_EQ(dup.members()[0].key, "a");
  EXPECT_EQ(dup["a"].asNumber(), 3);
}

TEST(Value, EqualityIsDeepAndOrdered) {
  Value a = Value::object({{"x", 1}, {"y", Value::array({1, "s"})}});
  Value b = Value::object({{"x", 1}, {"y", Value::array({1, "s"})}});
  Value c = Value::object({{"y", Value::array({1, "s"})}, {"x", 1}});
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // Equality minds the order of members; equivalent() ignores it.
  EXPECT_TRUE(equivalent(a, c));
  EXPECT_NE(Value(1), Value("1"));
}

TEST(Value, BracedRangesCopyTheElements) {
  // With libc++ a span iterator is a plain pointer; it must not become a bool.
  static_assert(!std::is_constructible_v<Value, const Value*>);
  Value list = Value::array({1, "a"});
  auto span = list.elements();
  std::vector<Value> copy{span.begin(), span.end()};
  ASSERT_EQ(copy.size(), 2u);
  // Two iterators wrongly taken as two elements would also give size 2, so this text is what
  // proves that the range was copied.
  EXPECT_EQ(copy[1].asString(), "a");
}

}  // namespace
}  // namespace brisle::model
