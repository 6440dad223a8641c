#pragma once

// The publication in memory is a tree of plain JSON-like values: null,
// booleans, finite numbers, strings, arrays and objects whose members keep
// their insertion order. Every node is immutable once built and shared by
// reference counting, so a new version of a publication shares every
// untouched node with the version it came from. Two consequences matter to
// the rest of the core:
//
//  * "unchanged" is pointer identity (`sameNode`), which lets caches keyed by
//    a node stay valid without any invalidation protocol;
//  * an edit copies only the nodes on the path from the root to the change
//    (`with`, `setIn` and friends), so its cost is proportional to the depth
//    and the width of the touched containers, not to the publication.
//
// Scalars are stored inline; strings, arrays and objects live in heap nodes
// with an intrusive, non-atomic reference count (the core is single-threaded;
// values never cross threads except as finished results handed over whole).
// Objects with many members (story and style maps) build a hash index once
// at construction; small ones are searched linearly.
//
// Strings hold UTF-8. Lone UTF-16 surrogates read from JSON escapes are kept
// in their generalised 3-byte form so that they survive a round trip.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace brisle::model {

enum class ValueKind : std::uint8_t { Null, Bool, Number, String, Array, Object };

class Value;
struct Member;

namespace detail {
// The shared header of every heap node; the payloads live with the
// implementation. Reference counting is inline because values are copied in
// every hot loop of the core.
struct Node {
  explicit Node(ValueKind k) : kind(k) {}
  std::uint32_t references = 1;
  ValueKind kind;
};
void destroy(Node* node) noexcept;
constexpr bool hasNode(ValueKind kind) noexcept {
  return kind == ValueKind::String || kind == ValueKind::Array || kind == ValueKind::Object;
}
}  // namespace detail

class Value {
 public:
  Value() noexcept : kind_(ValueKind::Null) {}
  Value(std::nullptr_t) noexcept : kind_(ValueKind::Null) {}
  // Only a real bool makes a boolean: pointers (iterators of some standard
  // libraries among them) would otherwise convert silently and turn
  // `std::vector<Value>{first, last}` into a list of `true`s.
  template <typename B, std::enable_if_t<std::is_same_v<B, bool>, int> = 0>
  Value(B b) noexcept : kind_(ValueKind::Bool) {
    scalar_.boolean = b;
  }
  // Non-finite numbers cannot be represented in a publication; they become
  // null, as JSON serialisation would make them.
  Value(double number) noexcept;
  Value(int number) noexcept : Value(static_cast<double>(number)) {}
  Value(long number) noexcept : Value(static_cast<double>(number)) {}
  Value(long long number) noexcept : Value(static_cast<double>(number)) {}
  Value(unsigned number) noexcept : Value(static_cast<double>(number)) {}
  Value(unsigned long number) noexcept : Value(static_cast<double>(number)) {}
  Value(unsigned long long number) noexcept : Value(static_cast<double>(number)) {}
  Value(std::string_view text);
  Value(const std::string& text) : Value(std::string_view(text)) {}
  Value(std::string&& text);
  Value(const char* text) : Value(std::string_view(text)) {}

  static Value array();
  static Value array(std::vector<Value> elements);
  static Value object();
  static Value object(std::vector<Member> members);
  static Value object(std::initializer_list<Member> members);
  static Value array(std::initializer_list<Value> elements);

  Value(const Value& other) noexcept : kind_(other.kind_), scalar_(other.scalar_) {
    if (detail::hasNode(kind_)) ++scalar_.node->references;
  }
  Value(Value&& other) noexcept : kind_(other.kind_), scalar_(other.scalar_) {
    other.kind_ = ValueKind::Null;
  }
  Value& operator=(const Value& other) noexcept {
    if (this != &other) {
      if (detail::hasNode(other.kind_)) ++other.scalar_.node->references;
      release();
      kind_ = other.kind_;
      scalar_ = other.scalar_;
    }
    return *this;
  }
  Value& operator=(Value&& other) noexcept {
    if (this != &other) {
      release();
      kind_ = other.kind_;
      scalar_ = other.scalar_;
      other.kind_ = ValueKind::Null;
    }
    return *this;
  }
  ~Value() { release(); }

  ValueKind kind() const noexcept { return kind_; }
  bool isNull() const noexcept { return kind_ == ValueKind::Null; }
  bool isBool() const noexcept { return kind_ == ValueKind::Bool; }
  bool isNumber() const noexcept { return kind_ == ValueKind::Number; }
  bool isString() const noexcept { return kind_ == ValueKind::String; }
  bool isArray() const noexcept { return kind_ == ValueKind::Array; }
  bool isObject() const noexcept { return kind_ == ValueKind::Object; }

  // Typed reads that never fail: a value of another kind yields the fallback.
  bool asBool(bool fallback = false) const noexcept;
  double asNumber(double fallback = 0) const noexcept;
  // The string, or an empty string for any other kind.
  const std::string& asString() const noexcept;
  std::string_view asStringView() const noexcept { return asString(); }
  // True only for the boolean true (loading treats "exactly true" specially).
  bool isTrue() const noexcept { return kind_ == ValueKind::Bool && scalar_.boolean; }

  // Arrays. For any other kind the array is empty.
  std::span<const Value> elements() const noexcept;
  // Objects. For any other kind there are no members.
  std::span<const Member> members() const noexcept;

  // Number of array elements or object members; 0 for scalars.
  std::size_t size() const noexcept;
  bool empty() const noexcept { return size() == 0; }

  // Element by index; null when out of range or not an array.
  const Value& operator[](std::size_t index) const noexcept;
  const Value& at(std::size_t index) const noexcept { return (*this)[index]; }
  // Member by key; null when absent or not an object (use `find` or `has` to
  // tell an absent member from a null one).
  const Value& operator[](std::string_view key) const noexcept;
  const Value& get(std::string_view key) const noexcept { return (*this)[key]; }
  const Value* find(std::string_view key) const noexcept;
  bool has(std::string_view key) const noexcept { return find(key) != nullptr; }
  // Index of a member in insertion order, or -1.
  std::ptrdiff_t indexOf(std::string_view key) const noexcept;

  // Functional updates: each returns a new value that shares everything but
  // the changed container with this one. On a value of the wrong kind they
  // start from an empty container of the right kind.
  Value with(std::string_view key, Value value) const;  // set or append
  Value without(std::string_view key) const;
  Value withElement(std::size_t index, Value value) const;  // index < size
  Value inserted(std::size_t index, Value value) const;     // index <= size
  Value erased(std::size_t index) const;                    // index < size
  Value pushed(Value value) const;

  // Identity of the heap node (null for scalars). Two values with the same
  // non-null identity are the same node and therefore equal.
  const void* identity() const noexcept { return detail::hasNode(kind_) ? scalar_.node : nullptr; }
  bool sameNode(const Value& other) const noexcept {
    return detail::hasNode(kind_) && kind_ == other.kind_ && scalar_.node == other.scalar_.node;
  }

  // Deep structural equality; objects compare members in order.
  friend bool operator==(const Value& a, const Value& b) noexcept;
  friend bool operator!=(const Value& a, const Value& b) noexcept { return !(a == b); }

 private:
  explicit Value(detail::Node* node, ValueKind kind) noexcept;
  void release() noexcept {
    if (detail::hasNode(kind_) && --scalar_.node->references == 0) detail::destroy(scalar_.node);
    kind_ = ValueKind::Null;
  }

  ValueKind kind_;
  union {
    bool boolean;
    double number;
    detail::Node* node;
  } scalar_{};
};

struct Member {
  std::string key;
  Value value;
};

// Deep equality that ignores the order of object members.
bool equivalent(const Value& a, const Value& b) noexcept;

// Builds an object member by member without intermediate copies.
class ObjectBuilder {
 public:
  ObjectBuilder() = default;
  explicit ObjectBuilder(const Value& start);
  ObjectBuilder& set(std::string_view key, Value value);  // replaces in place or appends
  ObjectBuilder& remove(std::string_view key);
  const Value* find(std::string_view key) const;
  Value build() &&;

 private:
  std::vector<Member> members_;
};

// A path from the publication root: object keys and array indexes.
using PathSegment = std::variant<std::string, std::size_t>;
using Path = std::vector<PathSegment>;

std::string pathToString(const Path& path);  // "/pages/0/items" style

// Reads the value at a path; null when any step is missing.
const Value& getIn(const Value& root, const Path& path) noexcept;
// Returns a copy of root with the value at path replaced (object members are
// set or appended, array elements replaced); intermediate containers must
// exist. Throws std::out_of_range when a step does not exist.
Value setIn(const Value& root, const Path& path, Value value);

}  // namespace brisle::model
