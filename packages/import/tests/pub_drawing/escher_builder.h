#pragma once

// Building small drawing-layer streams in tests: records, containers and
// property tables, written byte by byte so that a test can also lie about
// a length or nest without end.

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace brisle::import::test {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

inline void put32(Bytes& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

inline void append(Bytes& out, const Bytes& more) {
  out.insert(out.end(), more.begin(), more.end());
}

// A record with the given body; `length` overrides the body length.
inline Bytes record(std::uint16_t type, std::uint16_t version, std::uint16_t instance,
                    const Bytes& body, std::int64_t length = -1) {
  Bytes out;
  put16(out, static_cast<std::uint32_t>(version | (instance << 4)));
  put16(out, type);
  put32(out,
        length < 0 ? static_cast<std::uint32_t>(body.size()) : static_cast<std::uint32_t>(length));
  append(out, body);
  return out;
}

inline Bytes atom(std::uint16_t type, const Bytes& body, std::uint16_t instance = 0) {
  return record(type, 0, instance, body);
}

inline Bytes container(std::uint16_t type, std::initializer_list<Bytes> children) {
  Bytes body;
  for (const Bytes& child : children)
    append(body, child);
  return record(type, 0xF, 0, body);
}

inline Bytes containerOf(std::uint16_t type, const std::vector<Bytes>& children) {
  Bytes body;
  for (const Bytes& child : children)
    append(body, child);
  return record(type, 0xF, 0, body);
}

struct Prop {
  std::uint16_t id = 0;
  std::uint32_t value = 0;
  Bytes complexData;  // non-empty makes the property complex
};

// An FOPT record (or secondary/tertiary with another type).
inline Bytes opt(const std::vector<Prop>& props, std::uint16_t type = 0xF00B) {
  Bytes table;
  Bytes data;
  for (const Prop& p : props) {
    const bool complex = !p.complexData.empty();
    put16(table, static_cast<std::uint32_t>(p.id | (complex ? 0x8000 : 0)));
    put32(table, complex ? static_cast<std::uint32_t>(p.complexData.size()) : p.value);
    append(data, p.complexData);
  }
  append(table, data);
  return record(type, 3, static_cast<std::uint16_t>(props.size()), table);
}

// An array property body: count, reserved, element size, elements.
inline Bytes arrayData(std::uint16_t elementSize, const std::vector<std::int32_t>& values,
                       std::size_t perElement) {
  Bytes out;
  put16(out, static_cast<std::uint32_t>(values.size() / perElement));
  put16(out, static_cast<std::uint32_t>(values.size() / perElement));
  put16(out, elementSize);
  const std::size_t bytesPerValue = (elementSize == 0xFFF0 ? 4 : elementSize) / perElement;
  for (std::int32_t v : values) {
    const auto u = static_cast<std::uint32_t>(v);
    if (bytesPerValue == 1) {
      out.push_back(static_cast<std::uint8_t>(u));
    } else if (bytesPerValue == 2) {
      put16(out, u & 0xFFFF);
    } else {
      put32(out, u);
    }
  }
  return out;
}

inline Bytes fsp(std::uint16_t shapeType, std::uint32_t id, std::uint32_t flags) {
  Bytes body;
  put32(body, id);
  put32(body, flags);
  return record(0xF00A, 2, shapeType, body);
}

inline Bytes fourInts(std::uint16_t type, std::int32_t a, std::int32_t b, std::int32_t c,
                      std::int32_t d) {
  Bytes body;
  for (std::int32_t v : {a, b, c, d})
    put32(body, static_cast<std::uint32_t>(v));
  return atom(type, body);
}

// Client anchor as a property list, in EMU from the page centre.
inline Bytes clientAnchor(std::int32_t left, std::int32_t top, std::int32_t right,
                          std::int32_t bottom) {
  Bytes body;
  put32(body, 24);
  const std::int32_t values[] = {left, top, right, bottom};
  for (std::uint16_t i = 0; i < 4; ++i) {
    put16(body, 0x2001u + i);
    put32(body, static_cast<std::uint32_t>(values[i]));
  }
  return atom(0xF010, body);
}

inline Bytes clientData(std::uint32_t sequence) {
  Bytes body;
  put32(body, 6);
  put16(body, 0x6801);
  put32(body, sequence);
  return atom(0xF011, body);
}

// A drawing stream with one drawing holding `shapes` (SpContainers or
// SpgrContainers) after the patriarch, and an optional picture store.
inline Bytes drawingStream(const std::vector<Bytes>& shapes, const std::vector<Bytes>& store = {}) {
  std::vector<Bytes> members;
  members.push_back(container(0xF004, {fsp(0, 1024, 0x5)}));
  for (const Bytes& s : shapes)
    members.push_back(s);
  Bytes out = container(0xF000, {containerOf(0xF001, store)});
  append(out, container(0xF002, {atom(0xF008, Bytes(8, 0), 1), containerOf(0xF003, members)}));
  return out;
}

}  // namespace brisle::import::test
