#pragma once

// The values a PDF file is made of, and their exact serialisation.
//
// A PdfValue is null, absent, a number, a boolean, a name, an indirect
// reference, a string, raw text written verbatim, an array or a dictionary.
// Dictionaries keep their keys in insertion order, because the bytes of an
// exported file must be the same every time. "Absent" exists so that a
// caller can fill a dictionary entry that may or may not apply: absent
// entries are left out when the dictionary is written (and an absent array
// element is written as null).
//
// Serialisation is locale-independent and never fails: numbers that are not
// finite are written as 0.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace brisle::exporter {

struct PdfName {
  std::string value;  // UTF-8
  friend bool operator==(const PdfName&, const PdfName&) = default;
};

// An indirect reference; the generation is always 0.
struct PdfRef {
  int num = 0;
  friend bool operator==(const PdfRef&, const PdfRef&) = default;
};

// A string: text (UTF-8) that is written as ASCII or UTF-16BE, or bytes that
// are always written in hexadecimal.
struct PdfString {
  std::variant<std::string, std::vector<std::uint8_t>> value;
  friend bool operator==(const PdfString&, const PdfString&) = default;
};

// Text written verbatim, for the rare operand no other value expresses.
struct PdfRaw {
  std::string value;
  friend bool operator==(const PdfRaw&, const PdfRaw&) = default;
};

struct PdfNull {
  friend bool operator==(const PdfNull&, const PdfNull&) = default;
};
struct PdfAbsent {
  friend bool operator==(const PdfAbsent&, const PdfAbsent&) = default;
};

class PdfValue;
using PdfArray = std::vector<PdfValue>;

// An ordered dictionary. set() replaces an existing key in place.
class PdfDict {
 public:
  using Entry = std::pair<std::string, PdfValue>;

  PdfDict() = default;
  PdfDict(std::initializer_list<Entry> entries);

  PdfDict& set(std::string key, PdfValue value);
  const PdfValue* get(std::string_view key) const;
  bool contains(std::string_view key) const { return get(key) != nullptr; }
  const std::vector<Entry>& entries() const { return entries_; }

  friend bool operator==(const PdfDict&, const PdfDict&);

 private:
  std::vector<Entry> entries_;
};

class PdfValue {
 public:
  using Storage = std::variant<PdfNull, PdfAbsent, double, bool, PdfName, PdfRef, PdfString, PdfRaw,
                               PdfArray, PdfDict>;

  PdfValue() = default;  // null
  PdfValue(std::nullptr_t) {}
  PdfValue(PdfAbsent absent) : storage_(absent) {}
  PdfValue(bool value) : storage_(value) {}
  template <typename Number, typename = std::enable_if_t<std::is_arithmetic_v<Number> &&
                                                         !std::is_same_v<Number, bool>>>
  PdfValue(Number value) : storage_(static_cast<double>(value)) {}
  PdfValue(PdfName value) : storage_(std::move(value)) {}
  PdfValue(PdfRef value) : storage_(value) {}
  PdfValue(PdfString value) : storage_(std::move(value)) {}
  PdfValue(PdfRaw value) : storage_(std::move(value)) {}
  PdfValue(PdfArray value) : storage_(std::move(value)) {}
  PdfValue(PdfDict value) : storage_(std::move(value)) {}
  // A C string would otherwise silently become a boolean; say name() or str().
  PdfValue(const char*) = delete;

  const Storage& storage() const { return storage_; }
  bool isAbsent() const { return std::holds_alternative<PdfAbsent>(storage_); }
  template <typename T>
  const T* as() const {
    return std::get_if<T>(&storage_);
  }

  friend bool operator==(const PdfValue&, const PdfValue&) = default;

 private:
  Storage storage_;
};

// Fixed notation with at most `digits` decimals, shortest form: "0", "12.34",
// ".5", "-.25". Halves round towards positive infinity.
std::string num(double value, int digits = 4);

PdfName name(std::string_view text);
PdfString str(std::string_view utf8Text);
PdfString str(std::span<const std::uint8_t> bytes);
PdfRaw raw(std::string_view text);

// The exact PDF syntax of a value; dictionary and array numbers get 6 digits.
std::string serialize(const PdfValue& value);
void serializeTo(std::string& out, const PdfValue& value);

// "/" and the UTF-8 bytes, delimiters and bytes outside 33..126 as #xx.
std::string serializeName(std::string_view text);
// "(...)" for printable ASCII text, "<feff...>" for any other text.
std::string serializeString(const PdfString& value);

}  // namespace brisle::exporter
