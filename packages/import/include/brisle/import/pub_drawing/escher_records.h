#pragma once

// The drawing layer of a Publisher file: the Office Drawing ("Escher")
// record stream in "Escher/EscherStm".
//
// The stream is a list of records, each an 8-byte header (version and
// instance, type, body length) and a body; version 15 marks a container
// whose body is again a record list. Reading is done in two steps. The
// first, `readEscherRecords`, only builds the record tree: it stores offsets
// into the caller's bytes, never copies a body, and stops a list at the
// first header that is not a drawing record or whose length runs past its
// parent. Nesting is cut at ESCHER_MAX_DEPTH and the whole tree at
// ESCHER_MAX_RECORDS, so a hostile stream costs a bounded walk. The second,
// `readDrawingLayer`, interprets the tree as drawings and shapes, copying
// out the few things later stages keep: each shape's properties, anchors
// and sequence number. The property tables are decoded once, here, so that
// the shape builder works from plain values and never touches the bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "brisle/import/report.h"

namespace brisle::import {

inline constexpr std::size_t ESCHER_HEADER_SIZE = 8;
inline constexpr std::size_t ESCHER_MAX_DEPTH = 32;
inline constexpr std::size_t ESCHER_MAX_RECORDS = 200000;
inline constexpr std::size_t ESCHER_MAX_PROPERTIES = 1024;
inline constexpr std::size_t ESCHER_MAX_CLIENT_PROPERTIES = 64;

// Record types.
enum class EscherType : std::uint16_t {
  DggContainer = 0xF000,
  BStoreContainer = 0xF001,
  DgContainer = 0xF002,
  SpgrContainer = 0xF003,
  SpContainer = 0xF004,
  Bse = 0xF007,
  Dg = 0xF008,
  Spgr = 0xF009,
  Sp = 0xF00A,
  Opt = 0xF00B,
  ChildAnchor = 0xF00F,
  ClientAnchor = 0xF010,
  ClientData = 0xF011,
  SecondaryOpt = 0xF121,
  TertiaryOpt = 0xF122,
};

inline constexpr std::uint16_t ESCHER_BLIP_FIRST = 0xF018;
inline constexpr std::uint16_t ESCHER_BLIP_LAST = 0xF117;
inline bool isBlipType(std::uint16_t type) {
  return type >= ESCHER_BLIP_FIRST && type <= ESCHER_BLIP_LAST;
}

// FSP flags.
inline constexpr std::uint32_t SHAPE_GROUP = 0x1;
inline constexpr std::uint32_t SHAPE_CHILD = 0x2;
inline constexpr std::uint32_t SHAPE_PATRIARCH = 0x4;
inline constexpr std::uint32_t SHAPE_DELETED = 0x8;
inline constexpr std::uint32_t SHAPE_OLE = 0x10;
inline constexpr std::uint32_t SHAPE_FLIP_H = 0x40;
inline constexpr std::uint32_t SHAPE_FLIP_V = 0x80;
inline constexpr std::uint32_t SHAPE_CONNECTOR = 0x100;
inline constexpr std::uint32_t SHAPE_HAVE_ANCHOR = 0x200;
inline constexpr std::uint32_t SHAPE_BACKGROUND = 0x400;
inline constexpr std::uint32_t SHAPE_HAVE_SPT = 0x800;

// One record; the body is [bodyOffset, bodyOffset + length) of the stream.
struct EscherRecord {
  std::uint16_t version = 0;
  std::uint16_t instance = 0;
  std::uint16_t type = 0;
  std::size_t offset = 0;  // of the header
  std::size_t bodyOffset = 0;
  std::size_t length = 0;
  std::vector<EscherRecord> children;  // containers only

  bool isContainer() const { return version == 0xF; }
  const EscherRecord* child(EscherType type) const;
};

struct EscherRecordTree {
  std::vector<EscherRecord> records;  // the top level
  std::size_t count = 0;              // all records read
  bool damaged = false;
  bool tooMany = false;
};

// Reads the record tree of `bytes`. With `topLevelResync`, a bad header at
// the top level followed 4 bytes later by a good one is stepped over (the
// Publisher stream has such gaps), and up to 4 stray bytes at the very end
// are not damage.
EscherRecordTree readEscherRecords(std::span<const std::uint8_t> bytes, bool topLevelResync);

// One FOPT entry. Complex properties carry their data (cut at the record
// end); for simple ones `data` is empty.
struct EscherProperty {
  std::uint32_t value = 0;
  bool complex = false;
  std::vector<std::uint8_t> data;
};

using EscherPropertyMap = std::map<std::uint16_t, EscherProperty>;

// Decodes an FOPT body with `instance` entries into `into`; later entries
// replace earlier ones with the same id.
void readEscherProperties(std::span<const std::uint8_t> body, std::uint16_t instance,
                          EscherPropertyMap& into);

// The entries of an array property (vertices, segment info, shade colours,
// wrap polygon): the element size (0xFFF0 read as 4) and the element bytes,
// whole elements only. Nothing when the data holds no array header.
struct EscherArray {
  std::size_t elementSize = 0;
  std::size_t count = 0;
  std::vector<std::uint8_t> bytes;  // count × elementSize

  std::span<const std::uint8_t> element(std::size_t index) const {
    return std::span<const std::uint8_t>(bytes).subspan(index * elementSize, elementSize);
  }
};
std::optional<EscherArray> escherArray(const EscherProperty& property);

// A client property list (ClientAnchor, ClientData): an optional u32 length
// prefix, then 6-byte (id, value) entries, at most 64.
std::vector<std::pair<std::uint16_t, std::int32_t>> readClientProperties(
    std::span<const std::uint8_t> body);

// One shape of a drawing with everything the shape builder needs.
struct DrawingShape {
  std::uint16_t shapeType = 0;  // FSP instance
  std::uint32_t shapeId = 0;
  std::uint32_t flags = 0;
  bool isGroup = false;          // an SpgrContainer: `children` are its members
  EscherPropertyMap properties;  // primary with the secondary merged in
  EscherPropertyMap tertiary;
  std::optional<std::array<std::int32_t, 4>> groupRect;     // FSPGR
  std::optional<std::array<std::int32_t, 4>> childAnchor;   // left, top, right, bottom
  std::optional<std::array<std::int32_t, 4>> clientAnchor;  // EMU from the page centre
  std::optional<std::uint32_t> sequence;                    // ClientData 0x6801
  std::vector<DrawingShape> children;

  const EscherProperty* property(std::uint16_t id) const;
};

struct Drawing {
  std::uint32_t id = 0;  // the FDG instance
  std::vector<DrawingShape> shapes;
};

struct DrawingLayer {
  std::vector<Drawing> drawings;
  std::size_t blipCount = 0;  // FBSE records in the store
};

// Reads the drawing stream; damage is reported as "escher.truncated", the
// record limit as "escher.tooMany".
DrawingLayer readDrawingLayer(std::span<const std::uint8_t> bytes, ImportReportBuilder& report);

}  // namespace brisle::import
