/*
 * Implements a JSON-like value whose edits return a new value and leave the original as it was.
 * Booleans and numbers sit inside the Value, while strings, arrays and objects live in a heap node
 * that is cast according to kind_. Reads are forgiving and give fallbacks, empty spans or a shared
 * null on a kind mismatch, whereas array edits and setIn throw std::out_of_range. Objects keep
 * their member order and unique keys, which Value::object establishes and the later edits
 * preserve. ObjectBuilder gathers several member changes before one node is made.
 */
#include "brisle/model/value.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <unordered_map>

namespace brisle::model {

namespace detail {

struct StringNode : Node {
  explicit StringNode(std::string s) : Node(ValueKind::String), text(std::move(s)) {}
  std::string text;
};

struct ArrayNode : Node {
  explicit ArrayNode(std::vector<Value> e) : Node(ValueKind::Array), elements(std::move(e)) {}
  std::vector<Value> elements;
};

// Objects with at least this many members get a hash index; below it a
// linear scan over short keys is faster than hashing.
constexpr std::size_t INDEXED_OBJECT_SIZE = 12;

// The index maps views of the keys stored in members to their positions, so members must not
// change once the constructor has run. emplace keeps the first of equal keys, which is also what
// the linear scan would find.
struct ObjectNode : Node {
  explicit ObjectNode(std::vector<Member> m) : Node(ValueKind::Object), members(std::move(m)) {
    if (members.size() >= INDEXED_OBJECT_SIZE) {
      index = std::make_unique<std::unordered_map<std::string_view, std::uint32_t>>();
      index->reserve(members.size());
      for (std::uint32_t i = 0; i < members.size(); ++i) {
        index->emplace(members[i].key, i);
      }
    }
  }
  std::vector<Member> members;
  std::unique_ptr<std::unordered_map<std::string_view, std::uint32_t>> index;

  std::ptrdiff_t indexOf(std::string_view key) const noexcept {
    if (index) {
      auto found = index->find(key);
      return found == index->end() ? -1 : static_cast<std::ptrdiff_t>(found->second);
    }
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (members[i].key == key) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
  }
};

// Deletes through the concrete type that kind names, so a node's kind must agree with its real
// type. A new heap-backed kind needs its own case, because the default branch frees nothing.
void destroy(Node* node) noexcept {
  switch (node->kind) {
    case ValueKind::String:
      delete static_cast<StringNode*>(node);
      break;
    case ValueKind::Array:
      delete static_cast<ArrayNode*>(node);
      break;
    case ValueKind::Object:
      delete static_cast<ObjectNode*>(node);
      break;
    default:
      break;
  }
}

}  // namespace detail

namespace {

// Accessors return these by reference when there is nothing to refer to, which lets a chain such
// as doc["a"]["b"] run through absent members without checks.
const Value NULL_VALUE;
const std::string EMPTY_STRING;

// Duplicate keys keep their first position and take the last value, as the
// JSON parsers of browsers do.
std::vector<Member> withoutDuplicateKeys(std::vector<Member> members) {
  if (members.size() < 2) return members;
  bool duplicates = false;
  // Short lists compare their keys pairwise, at most 55 comparisons for 11 members, and return
  // without building a map if no key repeats. Longer lists go straight to the map pass.
  if (members.size() < detail::INDEXED_OBJECT_SIZE) {
    for (std::size_t i = 1; i < members.size() && !duplicates; ++i) {
      for (std::size_t j = 0; j < i && !duplicates; ++j) {
        duplicates = members[i].key == members[j].key;
      }
    }
    if (!duplicates) return members;
  }
  // `unique` never reallocates (reserved up front), so the views into its
  // keys stay valid while the map holds them.
  std::vector<Member> unique;
  unique.reserve(members.size());
  std::unordered_map<std::string_view, std::size_t> seen;
  seen.reserve(members.size());
  for (auto& member : members) {
    auto found = seen.find(member.key);
    if (found != seen.end()) {
      // For a:1, b:2, a:3 the second a overwrites the value in slot 0, giving a:3, b:2.
      unique[found->second].value = std::move(member.value);
      continue;
    }
    unique.push_back(std::move(member));
    // The view is taken from the stored key and not from member.key, whose string has just been
    // moved from.
    seen.emplace(unique.back().key, unique.size() - 1);
  }
  return unique;
}

}  // namespace

Value::Value(double number) noexcept {
  // NaN and the infinities have no JSON form and become null. This also means that a number built
  // here equals itself.
  if (std::isfinite(number)) {
    kind_ = ValueKind::Number;
    // Normalise negative zero so that equal-looking documents compare equal.
    scalar_.number = number == 0 ? 0.0 : number;
  } else {
    kind_ = ValueKind::Null;
  }
}

Value::Value(std::string_view text)
    : Value(new detail::StringNode(std::string(text)), ValueKind::String) {}
Value::Value(std::string&& text)
    : Value(new detail::StringNode(std::move(text)), ValueKind::String) {}

// The kind must match the node's concrete type, because the accessors and destroy cast on it
// without a further check.
Value::Value(detail::Node* node, ValueKind kind) noexcept : kind_(kind) {
  scalar_.node = node;
}

Value Value::array() {
  return array(std::vector<Value>());
}
Value Value::object() {
  return object(std::vector<Member>());
}
Value Value::array(std::vector<Value> elements) {
  return Value(new detail::ArrayNode(std::move(elements)), ValueKind::Array);
}
Value Value::array(std::initializer_list<Value> elements) {
  return array(std::vector<Value>(elements));
}
Value Value::object(std::vector<Member> members) {
  // Keys are made unique before the node is built, because a lookup finds one position per key and
  // equivalent relies on there being no second one.
  return Value(new detail::ObjectNode(withoutDuplicateKeys(std::move(members))), ValueKind::Object);
}
Value Value::object(std::initializer_list<Member> members) {
  return object(std::vector<Member>(members));
}

// No conversion takes place: a number or a string yields the fallback, not its truth value.
bool Value::asBool(bool fallback) const noexcept {
  return kind_ == ValueKind::Bool ? scalar_.boolean : fallback;
}
double Value::asNumber(double fallback) const noexcept {
  return kind_ == ValueKind::Number ? scalar_.number : fallback;
}
const std::string& Value::asString() const noexcept {
  return kind_ == ValueKind::String ? static_cast<detail::StringNode*>(scalar_.node)->text
                                    : EMPTY_STRING;
}

// The span points into the node, so it must not outlive the value that keeps the node alive. Other
// kinds give an empty span, so loops over it need no kind check.
std::span<const Value> Value::elements() const noexcept {
  if (kind_ != ValueKind::Array) return {};
  return static_cast<detail::ArrayNode*>(scalar_.node)->elements;
}
std::span<const Member> Value::members() const noexcept {
  if (kind_ != ValueKind::Object) return {};
  return static_cast<detail::ObjectNode*>(scalar_.node)->members;
}
std::size_t Value::size() const noexcept {
  if (kind_ == ValueKind::Array)
    return static_cast<detail::ArrayNode*>(scalar_.node)->elements.size();
  if (kind_ == ValueKind::Object)
    return static_cast<detail::ObjectNode*>(scalar_.node)->members.size();
  return 0;
}

const Value& Value::operator[](std::size_t index) const noexcept {
  auto list = elements();
  return index < list.size() ? list[index] : NULL_VALUE;
}
std::ptrdiff_t Value::indexOf(std::string_view key) const noexcept {
  if (kind_ != ValueKind::Object) return -1;
  return static_cast<detail::ObjectNode*>(scalar_.node)->indexOf(key);
}
// A null pointer means that the member is absent, which operator[] cannot tell from a member whose
// value is null.
const Value* Value::find(std::string_view key) const noexcept {
  auto at = indexOf(key);
  return at < 0 ? nullptr : &members()[static_cast<std::size_t>(at)].value;
}
const Value& Value::operator[](std::string_view key) const noexcept {
  const Value* found = find(key);
  return found ? *found : NULL_VALUE;
}

// Replacing a value keeps the member's position, and a new key goes last. A receiver that is not
// an object counts as empty, so the result is an object with this one member. The node is built
// without another duplicate check because the copied keys are unique and a key is appended only
// after indexOf has missed it.
Value Value::with(std::string_view key, Value value) const {
  std::vector<Member> copy(members().begin(), members().end());
  auto at = indexOf(key);
  if (at >= 0) {
    copy[static_cast<std::size_t>(at)].value = std::move(value);
  } else {
    copy.push_back(Member{std::string(key), std::move(value)});
  }
  return Value(new detail::ObjectNode(std::move(copy)), ValueKind::Object);
}
Value Value::without(std::string_view key) const {
  auto at = indexOf(key);
  // With nothing to remove, an object is returned as it is and any other kind becomes an empty
  // object.
  if (at < 0) return isObject() ? *this : Value::object();
  std::vector<Member> copy(members().begin(), members().end());
  copy.erase(copy.begin() + at);
  return Value(new detail::ObjectNode(std::move(copy)), ValueKind::Object);
}
Value Value::withElement(std::size_t index, Value value) const {
  std::vector<Value> copy(elements().begin(), elements().end());
  // A receiver that is not an array has no elements, so every index throws.
  if (index >= copy.size()) throw std::out_of_range("array index out of range");
  copy[index] = std::move(value);
  return array(std::move(copy));
}
Value Value::inserted(std::size_t index, Value value) const {
  std::vector<Value> copy;
  auto list = elements();
  // The index may equal the size, which appends; withElement and erased need an existing element.
  if (index > list.size()) throw std::out_of_range("array index out of range");
  copy.reserve(list.size() + 1);
  // Inserting x at 1 into [a, b] copies [a], adds x and then copies [b].
  copy.insert(copy.end(), list.begin(), list.begin() + static_cast<std::ptrdiff_t>(index));
  copy.push_back(std::move(value));
  copy.insert(copy.end(), list.begin() + static_cast<std::ptrdiff_t>(index), list.end());
  return array(std::move(copy));
}
Value Value::erased(std::size_t index) const {
  auto list = elements();
  if (index >= list.size()) throw std::out_of_range("array index out of range");
  std::vector<Value> copy;
  copy.reserve(list.size() - 1);
  copy.insert(copy.end(), list.begin(), list.begin() + static_cast<std::ptrdiff_t>(index));
  copy.insert(copy.end(), list.begin() + static_cast<std::ptrdiff_t>(index) + 1, list.end());
  return array(std::move(copy));
}
// On null, size() is 0 and there are no elements to copy, so the result is a one-element array.
Value Value::pushed(Value value) const {
  return inserted(size(), std::move(value));
}

// Objects are compared position by position, so the same members in another order are unequal
// here, while equivalent accepts them.
bool operator==(const Value& a, const Value& b) noexcept {
  if (a.kind_ != b.kind_) return false;
  switch (a.kind_) {
    case ValueKind::Null:
      return true;
    case ValueKind::Bool:
      return a.scalar_.boolean == b.scalar_.boolean;
    case ValueKind::Number:
      return a.scalar_.number == b.scalar_.number;
    default:
      break;
  }
  // Both sides hold nodes of the same kind from here on, and a shared node needs no walk through
  // its contents.
  if (a.scalar_.node == b.scalar_.node) return true;
  if (a.kind_ == ValueKind::String) return a.asString() == b.asString();
  if (a.kind_ == ValueKind::Array) {
    auto x = a.elements(), y = b.elements();
    return std::equal(x.begin(), x.end(), y.begin(), y.end());
  }
  auto x = a.members(), y = b.members();
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i].key != y[i].key || x[i].value != y[i].value) return false;
  }
  return true;
}

bool equivalent(const Value& a, const Value& b) noexcept {
  if (a.sameNode(b)) return true;
  if (a.kind() != b.kind()) return false;
  if (a.isArray()) {
    auto x = a.elements(), y = b.elements();
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
      if (!equivalent(x[i], y[i])) return false;
    }
    return true;
  }
  if (a.isObject()) {
    if (a.size() != b.size()) return false;
    // Sizes are equal and keys are unique on both sides, so finding each key of a in b is enough:
    // b has no room for an extra member.
    for (const auto& member : a.members()) {
      const Value* other = b.find(member.key);
      if (!other || !equivalent(member.value, *other)) return false;
    }
    return true;
  }
  return a == b;
}

ObjectBuilder::ObjectBuilder(const Value& start)
    : members_(start.members().begin(), start.members().end()) {}

// Searches the list on each call, since no index exists while building. An existing key keeps its
// position and a new one goes last.
ObjectBuilder& ObjectBuilder::set(std::string_view key, Value value) {
  for (auto& member : members_) {
    if (member.key == key) {
      member.value = std::move(value);
      return *this;
    }
  }
  members_.push_back(Member{std::string(key), std::move(value)});
  return *this;
}
ObjectBuilder& ObjectBuilder::remove(std::string_view key) {
  members_.erase(std::remove_if(members_.begin(), members_.end(),
                                [&](const Member& m) { return m.key == key; }),
                 members_.end());
  return *this;
}
// The pointer goes stale with the next set or remove, since either can move the members.
const Value* ObjectBuilder::find(std::string_view key) const {
  for (const auto& member : members_) {
    if (member.key == key) return &member.value;
  }
  return nullptr;
}
// Needs an rvalue, as in std::move(builder).build(), because the members are moved out and the
// builder no longer holds them afterwards.
Value ObjectBuilder::build() && {
  return Value::object(std::move(members_));
}

// The path "pages", 0, "items" becomes /pages/0/items, and an empty path gives an empty string.
// Keys are written as they are, without escaping.
std::string pathToString(const Path& path) {
  std::string out;
  for (const auto& segment : path) {
    out += '/';
    if (const auto* key = std::get_if<std::string>(&segment)) {
      out += *key;
    } else {
      out += std::to_string(std::get<std::size_t>(segment));
    }
  }
  return out;
}

// An empty path returns root itself. A step that leads nowhere yields the shared null, so the
// caller cannot tell it from a stored null. Otherwise the reference points into root's tree and
// depends on its lifetime.
const Value& getIn(const Value& root, const Path& path) noexcept {
  const Value* at = &root;
  for (const auto& segment : path) {
    if (const auto* key = std::get_if<std::string>(&segment)) {
      at = at->find(*key);
      if (!at) return NULL_VALUE;
    } else {
      std::size_t index = std::get<std::size_t>(segment);
      // The kind is tested as well because size() also counts the members of an object.
      if (!at->isArray() || index >= at->size()) return NULL_VALUE;
      at = &(*at)[index];
    }
  }
  return *at;
}

namespace {
// Descends to the end of the path, then rebuilds each container on the way back up through with or
// withElement, so the tree passed in stays as it was. At full depth the new value is returned
// whatever stood there before, so an empty path replaces the root.
Value setInFrom(const Value& node, const Path& path, std::size_t depth, Value value) {
  if (depth == path.size()) return value;
  const auto& segment = path[depth];
  if (const auto* key = std::get_if<std::string>(&segment)) {
    const Value* child = node.find(*key);
    // Only the last key may be absent: on an empty object the path /a adds a member, while /a/b
    // throws because there is no a to descend into.
    if (!node.isObject() || (!child && depth + 1 < path.size())) {
      throw std::out_of_range("no member " + *key + " at " + pathToString(path));
    }
    // For a new last member NULL_VALUE is just a placeholder, since the next call returns the
    // value at once without looking at its node.
    return node.with(*key,
                     setInFrom(child ? *child : NULL_VALUE, path, depth + 1, std::move(value)));
  }
  std::size_t index = std::get<std::size_t>(segment);
  // The index must name an existing element, so a path cannot append to an array.
  if (!node.isArray() || index >= node.size()) {
    throw std::out_of_range("no element at " + pathToString(path));
  }
  return node.withElement(index, setInFrom(node[index], path, depth + 1, std::move(value)));
}
}  // namespace

Value setIn(const Value& root, const Path& path, Value value) {
  return setInFrom(root, path, 0, std::move(value));
}

}  // namespace brisle::model
