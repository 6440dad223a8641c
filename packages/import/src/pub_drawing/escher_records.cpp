/*
 * Parses the drawing layer in two passes. TreeReader first turns the bytes into a tree of records
 * that hold only offsets and lengths, checking each header against the end of its parent.
 * LayerReader then walks that tree with the same bytes and produces drawings, groups and shapes
 * with their properties and anchors. Damage, excess depth or too many records do not throw: what
 * was read before is kept, and readDrawingLayer reports damage and an excess of records.
 */
#include "brisle/import/pub_drawing/escher_records.h"

#include <algorithm>

#include "pub_drawing/escher_bytes.h"

namespace brisle::import {
namespace {

using escher::u16At;
using escher::u32At;

// Serves as the plausibility test for a header, since a record has no other marker to recognise it
// by.
bool validType(std::uint16_t type) {
  return type >= 0xF000 && type <= 0xF1FF;
}

// Whether a record header that stays inside [pos, end) starts at `pos`.
bool validHeader(std::span<const std::uint8_t> bytes, std::size_t pos, std::size_t end) {
  // The limits are compared by subtraction, so a huge length cannot overflow the sum. With an
  // 8-byte header at 100 and an end at 120, a length of 12 fits and 13 does not.
  if (pos > end || end - pos < ESCHER_HEADER_SIZE) return false;
  if (!validType(u16At(bytes, pos + 2))) return false;
  return u32At(bytes, pos + 4) <= end - pos - ESCHER_HEADER_SIZE;
}

class TreeReader {
 public:
  TreeReader(std::span<const std::uint8_t> bytes, EscherRecordTree& tree)
      : bytes_(bytes), tree_(tree) {}

  // Reads sibling records from [begin, end) and calls itself for containers. `resync` is passed on
  // as false, so only the top level may step over stray bytes.
  void readList(std::size_t begin, std::size_t end, std::size_t depth, bool resync,
                std::vector<EscherRecord>& out) {
    std::size_t pos = begin;
    while (pos < end) {
      // The count covers the whole tree, not this list. Once it is reached, each enclosing level
      // stops at its next record and keeps what it has.
      if (tree_.count >= ESCHER_MAX_RECORDS) {
        tree_.tooMany = true;
        return;
      }
      if (!validHeader(bytes_, pos, end)) {
        // Tolerates four extra bytes between top-level records, provided a valid header follows
        // directly after them.
        if (resync && validHeader(bytes_, pos + 4, end)) {
          pos += 4;
          continue;
        }
        // Up to four bytes left over at the end of the top level are not counted as damage.
        // Anything else ends this list and marks the tree.
        if (!(resync && end - pos <= 4)) tree_.damaged = true;
        return;
      }
      EscherRecord record;
      const std::uint16_t verInst = u16At(bytes_, pos);
      // The low four bits are the version and the upper twelve the instance: 0x0123 gives version
      // 3 and instance 0x12.
      record.version = verInst & 0xF;
      record.instance = static_cast<std::uint16_t>(verInst >> 4);
      record.type = u16At(bytes_, pos + 2);
      record.offset = pos;
      record.bodyOffset = pos + ESCHER_HEADER_SIZE;
      record.length = u32At(bytes_, pos + 4);
      ++tree_.count;
      if (record.isContainer()) {
        // A container at the depth limit is kept without children, and reading goes on with the
        // next sibling. This bounds the recursion.
        if (depth + 1 >= ESCHER_MAX_DEPTH) {
          tree_.damaged = true;
        } else {
          readList(record.bodyOffset, record.bodyOffset + record.length, depth + 1, false,
                   record.children);
        }
      }
      // The next record starts where this one's own length says, not where its children stopped,
      // so damage inside a container does not shift its siblings.
      pos = record.bodyOffset + record.length;
      out.push_back(std::move(record));
    }
  }

 private:
  std::span<const std::uint8_t> bytes_;
  EscherRecordTree& tree_;
};

// Array properties: their data starts with a count and an element size.
bool isArrayProperty(std::uint16_t id) {
  switch (id) {
    case 325:
    case 326:
    case 337:
    case 338:
    case 341:
    case 342:
    case 343:
    case 407:
    case 463:
    case 899:
    case 933:
      return true;
    default:
      return false;
  }
}

std::array<std::int32_t, 4> fourInts(std::span<const std::uint8_t> body) {
  std::array<std::int32_t, 4> values{};
  for (std::size_t i = 0; i < 4; ++i)
    values[i] = static_cast<std::int32_t>(u32At(body, i * 4));
  return values;
}

class LayerReader {
 public:
  LayerReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // The record must come from a tree read from these same bytes. Its range was checked by
  // validHeader then and is not checked again here.
  std::span<const std::uint8_t> body(const EscherRecord& record) const {
    return bytes_.subspan(record.bodyOffset, record.length);
  }

  DrawingShape readShape(const EscherRecord& sp) const {
    DrawingShape shape;
    for (const EscherRecord& child : sp.children) {
      const auto data = body(child);
      switch (static_cast<EscherType>(child.type)) {
        case EscherType::Sp:
          // The shape type is in the record's instance field; the body holds only the id and the
          // flags.
          shape.shapeType = child.instance;
          shape.shapeId = u32At(data, 0);
          shape.flags = u32At(data, 4);
          break;
        // Both records fill the same map, so for an id found in both, the later record wins.
        // Tertiary properties are kept apart.
        case EscherType::Opt:
        case EscherType::SecondaryOpt:
          readEscherProperties(data, child.instance, shape.properties);
          break;
        case EscherType::TertiaryOpt:
          readEscherProperties(data, child.instance, shape.tertiary);
          break;
        case EscherType::Spgr:
          if (data.size() >= 16) shape.groupRect = fourInts(data);
          break;
        case EscherType::ChildAnchor:
          if (data.size() >= 16) shape.childAnchor = fourInts(data);
          break;
        case EscherType::ClientAnchor: {
          const auto entries = readClientProperties(data);
          std::array<std::int32_t, 4> anchor{};
          bool found = false;
          for (const auto& [id, value] : entries) {
            // The four ids map to array places 0 to 3, so 0x2003 sets anchor[2]. A side that is
            // not given stays 0, and one side is enough for the anchor to count.
            if (id >= 0x2001 && id <= 0x2004) {
              anchor[id - 0x2001] = value;
              found = true;
            }
          }
          if (found) {
            // A body that gives no property entries at all is read as four plain integers instead.
            shape.clientAnchor = anchor;
          } else if (entries.empty() && data.size() >= 16) {
            shape.clientAnchor = fourInts(data);
          }
          break;
        }
        case EscherType::ClientData:
          for (const auto& [id, value] : readClientProperties(data)) {
            // This value links the drawn shape to its sequence number in the contents;
            // indexDrawingOrder relies on it.
            if (id == 0x6801) shape.sequence = static_cast<std::uint32_t>(value);
          }
          break;
        default:
          break;
      }
    }
    return shape;
  }

  // The members of a group container; its first shape container describes
  // the group itself.
  std::vector<DrawingShape> readMembers(const EscherRecord& spgr, std::size_t depth) const {
    std::vector<DrawingShape> shapes;
    bool first = true;
    for (const EscherRecord& child : spgr.children) {
      if (child.type == static_cast<std::uint16_t>(EscherType::SpContainer)) {
        DrawingShape shape = readShape(child);
        // The first child is left out only if its flags mark it as a group or patriarch, so an
        // ordinary shape in first place is kept. Deleted shapes are left out wherever they stand.
        const bool skip = (first && (shape.flags & (SHAPE_GROUP | SHAPE_PATRIARCH)) != 0) ||
                          (shape.flags & SHAPE_DELETED) != 0;
        first = false;
        if (!skip) shapes.push_back(std::move(shape));
      } else if (child.type == static_cast<std::uint16_t>(EscherType::SpgrContainer)) {
        first = false;
        // A group nested too deeply is dropped together with its members.
        if (depth + 1 >= ESCHER_MAX_DEPTH) continue;
        DrawingShape group;
        // The group takes its own properties and anchor from its first shape container. The
        // readMembers call below meets the same container again and passes over it by its group
        // flag.
        for (const EscherRecord& member : child.children) {
          if (member.type == static_cast<std::uint16_t>(EscherType::SpContainer)) {
            group = readShape(member);
            break;
          }
        }
        // Tested before the members are read, so a deleted group takes its whole content with it.
        if ((group.flags & SHAPE_DELETED) != 0) continue;
        group.isGroup = true;
        group.children = readMembers(child, depth + 1);
        shapes.push_back(std::move(group));
      }
    }
    return shapes;
  }

  Drawing readDrawing(const EscherRecord& dg) const {
    Drawing drawing;
    for (const EscherRecord& child : dg.children) {
      if (child.type == static_cast<std::uint16_t>(EscherType::Dg)) {
        drawing.id = child.instance;
      } else if (child.type == static_cast<std::uint16_t>(EscherType::SpContainer)) {
        DrawingShape shape = readShape(child);
        if ((shape.flags & (SHAPE_PATRIARCH | SHAPE_DELETED)) == 0)
          drawing.shapes.push_back(std::move(shape));
      } else if (child.type == static_cast<std::uint16_t>(EscherType::SpgrContainer)) {
        // The outer group is dissolved: its members become direct shapes of the drawing, while
        // groups inside it stay groups.
        auto members = readMembers(child, 1);
        for (auto& member : members)
          drawing.shapes.push_back(std::move(member));
      }
    }
    return drawing;
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace

// Searches direct children only and returns the first match, or null. The pointer is valid as long
// as the record's children are not changed.
const EscherRecord* EscherRecord::child(EscherType wanted) const {
  for (const EscherRecord& record : children) {
    if (record.type == static_cast<std::uint16_t>(wanted)) return &record;
  }
  return nullptr;
}

EscherRecordTree readEscherRecords(std::span<const std::uint8_t> bytes, bool topLevelResync) {
  EscherRecordTree tree;
  TreeReader(bytes, tree).readList(0, bytes.size(), 0, topLevelResync, tree.records);
  return tree;
}

// The body is a table of six-byte entries followed by the data of the complex ones, in the same
// order. One wrong data length would therefore shift the data of each later complex property.
void readEscherProperties(std::span<const std::uint8_t> body, std::uint16_t instance,
                          EscherPropertyMap& into) {
  const std::size_t count =
      std::min<std::size_t>({instance, ESCHER_MAX_PROPERTIES, body.size() / 6});
  std::size_t dataPos = count * 6;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint16_t word = u16At(body, i * 6);
    // The low 14 bits are the id and the top bit marks complex data: 0xC145 is property 325 with
    // data.
    const auto id = static_cast<std::uint16_t>(word & 0x3FFF);
    EscherProperty property;
    property.value = u32At(body, i * 6 + 2);
    property.complex = (word & 0x8000) != 0;
    if (property.complex) {
      const std::size_t remaining = body.size() - std::min(dataPos, body.size());
      std::size_t length = property.value;
      // The stated length of an array may or may not include its six-byte header. Ten elements of
      // size 0xFFF0, which stands for 4, take 6 + 40 = 46 bytes, and a stated 46 or 40 both give
      // 46. If neither fits, the stated length is used as it is.
      if (isArrayProperty(id) && remaining >= 6) {
        const std::uint64_t elements = u16At(body, dataPos);
        std::uint64_t size = u16At(body, dataPos + 4);
        if (size == 0xFFF0) size = 4;
        const std::uint64_t arrayLength = 6 + elements * size;
        if (arrayLength <= remaining &&
            (arrayLength == property.value || arrayLength == std::uint64_t{property.value} + 6))
          length = static_cast<std::size_t>(arrayLength);
      }
      // Data that runs past the body is cut short; the property keeps the part that is there.
      length = std::min(length, remaining);
      const auto data = body.subspan(std::min(dataPos, body.size()), length);
      property.data.assign(data.begin(), data.end());
      dataPos += length;
    }
    into[id] = std::move(property);
  }
}

std::optional<EscherArray> escherArray(const EscherProperty& property) {
  const std::span<const std::uint8_t> data(property.data);
  if (data.size() < 6) return std::nullopt;
  EscherArray array;
  const std::size_t count = u16At(data, 0);
  std::size_t size = u16At(data, 4);
  if (size == 0xFFF0) size = 4;
  // A size of zero would divide by zero in the count below.
  if (size == 0) return std::nullopt;
  array.elementSize = size;
  // Only whole elements count: 20 bytes of data with size 4 and a stated count of 5 give (20 - 6)
  // / 4 = 3 elements.
  array.count = std::min(count, (data.size() - 6) / size);
  const auto elements = data.subspan(6, array.count * size);
  array.bytes.assign(elements.begin(), elements.end());
  return array;
}

std::vector<std::pair<std::uint16_t, std::int32_t>> readClientProperties(
    std::span<const std::uint8_t> body) {
  std::vector<std::pair<std::uint16_t, std::int32_t>> entries;
  std::size_t pos = 0;
  // A first value no larger than the body is taken as a length field and stepped over.
  if (body.size() >= 4 && u32At(body, 0) <= body.size()) pos = 4;
  const std::size_t rest = body.size() - pos;
  // Entries are six bytes each, so any other remainder means this is not a property list. The
  // empty result lets readShape try four plain integers for a client anchor.
  if (rest % 6 != 0) return entries;
  const std::size_t count = std::min(rest / 6, ESCHER_MAX_CLIENT_PROPERTIES);
  for (std::size_t i = 0; i < count; ++i) {
    entries.emplace_back(u16At(body, pos + i * 6),
                         static_cast<std::int32_t>(u32At(body, pos + i * 6 + 2)));
  }
  return entries;
}

// Looks in `properties` only; tertiary properties are not searched.
const EscherProperty* DrawingShape::property(std::uint16_t id) const {
  const auto found = properties.find(id);
  return found == properties.end() ? nullptr : &found->second;
}

// A damaged or oversized tree is still used as far as it was read, with a report entry for each of
// the two conditions. Only a failure that throws makes ModelBuilder go on without a layer.
DrawingLayer readDrawingLayer(std::span<const std::uint8_t> bytes, ImportReportBuilder& report) {
  DrawingLayer layer;
  const EscherRecordTree tree = readEscherRecords(bytes, true);
  if (tree.damaged)
    report.add(ReportSeverity::Approx, "escher.truncated",
               "Some drawing records were damaged or truncated and were skipped.");
  if (tree.tooMany)
    report.add(ReportSeverity::Dropped, "escher.tooMany",
               "The drawing layer has too many records; the rest were skipped.");
  const LayerReader reader(bytes);
  for (const EscherRecord& record : tree.records) {
    if (record.type == static_cast<std::uint16_t>(EscherType::DggContainer)) {
      if (const EscherRecord* store = record.child(EscherType::BStoreContainer)) {
        for (const EscherRecord& entry : store->children) {
          if (entry.type == static_cast<std::uint16_t>(EscherType::Bse)) ++layer.blipCount;
        }
      }
    } else if (record.type == static_cast<std::uint16_t>(EscherType::DgContainer)) {
      layer.drawings.push_back(reader.readDrawing(record));
    }
  }
  return layer;
}

}  // namespace brisle::import
