/*
 * Decodes a compound file's directory into a sorted listing plus a table for finding streams by
 * lower-cased path. Entry 0 must be the root; from its child link a stack-driven walk decodes one
 * entry at a time, keeps siblings under the same path prefix and enters storages with a longer
 * one. A bad link or a second visit throws CfbError, while an overlong path or too deep a storage
 * just raises the skipped count.
 */
#include "compound/directory_tree.h"

#include <algorithm>
#include <utility>

#include "compound/sector_chain.h"
#include "compound/utf16_text.h"

namespace brisle::import::cfb {

namespace {

constexpr std::uint8_t TYPE_STORAGE = 1;
constexpr std::uint8_t TYPE_STREAM = 2;
constexpr std::uint8_t TYPE_ROOT = 5;
constexpr std::size_t NAME_BYTES = 64;
// A size that cannot belong to any stream in memory; reading it fails the
// size check.
constexpr std::uint64_t UNREADABLE_SIZE = (std::uint64_t{1} << 53) - 1;

struct RawEntry {
  std::u16string name;
  std::uint8_t type = 0;
  std::uint32_t left = NO_STREAM;
  std::uint32_t right = NO_STREAM;
  std::uint32_t child = NO_STREAM;
  std::uint32_t startSector = END_OF_CHAIN;
  std::uint64_t size = 0;
};

RawEntry parseEntry(std::span<const std::uint8_t> entry, SizeWidth sizeWidth) {
  RawEntry raw;
  // The stored length counts bytes including a two-byte terminator: 10 gives (10 - 2) / 2 = 4
  // units, and 0 or 1 gives an empty name. The cap keeps a larger value from reading past the name
  // field.
  const std::size_t nameLength = std::min<std::size_t>(readU16(entry, 64), NAME_BYTES);
  const std::size_t units = nameLength >= 2 ? (nameLength - 2) / 2 : 0;
  raw.name = utf16LeUnits(entry.subspan(0, units * 2));
  raw.type = entry[66];
  raw.left = readU32(entry, 68);
  raw.right = readU32(entry, 72);
  raw.child = readU32(entry, 76);
  raw.startSector = readU32(entry, 116);
  raw.size = readU32(entry, 120);
  // Dropping a nonzero high word would leave a small, plausible size, so the sentinel replaces it.
  if (sizeWidth == SizeWidth::Full64 && readU32(entry, 124) != 0) raw.size = UNREADABLE_SIZE;
  return raw;
}

struct Pending {
  std::uint32_t id;
  // Index into `prefixes`: the storage path plus "/" its children share,
  // so pushing a sibling never copies a path.
  std::size_t prefix;
  std::size_t depth;
};

}  // namespace

DirectoryTree readDirectoryTree(std::span<const std::uint8_t> directory, SizeWidth sizeWidth) {
  const std::size_t count =
      std::min(CFB_MAX_DIRECTORY_ENTRIES, directory.size() / DIRECTORY_ENTRY_SIZE);
  if (count == 0) throw CfbError("Empty directory");
  auto entryAt = [&](std::uint32_t id) {
    return parseEntry(directory.subspan(id * DIRECTORY_ENTRY_SIZE, DIRECTORY_ENTRY_SIZE),
                      sizeWidth);
  };
  const RawEntry root = entryAt(0);
  if (root.type != TYPE_ROOT) throw CfbError("Missing root entry");

  DirectoryTree tree;
  tree.rootStartSector = root.startSector;
  tree.rootSize = root.size;

  struct Listed {
    std::u16string path;
    CompoundEntry entry;
  };
  std::vector<Listed> listed;
  // Index 0 is the empty prefix of the root's children, so top-level paths have no leading slash.
  std::vector<std::u16string> prefixes{u""};
  std::vector<bool> visited(count, false);
  std::vector<Pending> stack{{root.child, 0, 0}};
  while (!stack.empty()) {
    const Pending pending = stack.back();
    stack.pop_back();
    if (pending.id == NO_STREAM) continue;
    // Entry 0 is the root, which no link may reach again; the upper bound keeps entryAt inside the
    // directory.
    if (pending.id == 0 || pending.id >= count) throw CfbError("Directory link out of range");
    if (visited[pending.id]) throw CfbError("Cycle in directory tree");
    visited[pending.id] = true;

    const RawEntry raw = entryAt(pending.id);
    // Siblings are pushed before the type and path checks, so an entry that is passed over still
    // leads to its neighbours.
    stack.push_back({raw.left, pending.prefix, pending.depth});
    stack.push_back({raw.right, pending.prefix, pending.depth});
    if (raw.type != TYPE_STORAGE && raw.type != TYPE_STREAM) continue;

    std::u16string path = prefixes[pending.prefix] + raw.name;
    if (path.size() > CFB_MAX_PATH_LENGTH) {
      ++tree.skipped;
      continue;
    }
    const std::string utf8Path = utf16ToUtf8(path);
    if (raw.type == TYPE_STORAGE) {
      listed.push_back({path, {utf8Path, CompoundEntryType::Storage, 0}});
      if (raw.child != NO_STREAM) {
        if (pending.depth + 1 < CFB_MAX_STORAGE_DEPTH) {
          prefixes.push_back(path + u"/");
          stack.push_back({raw.child, prefixes.size() - 1, pending.depth + 1});
        } else {
          // The storage stays listed; its whole subtree counts as one skip.
          ++tree.skipped;
        }
      }
    } else {
      listed.push_back({path, {utf8Path, CompoundEntryType::Stream, raw.size}});
      // Stream paths that differ just in case share a key: the one visited last is kept here,
      // though both stay listed.
      tree.streams[lowerCased(path)] = {utf8Path, raw.startSector, raw.size};
    }
  }

  std::stable_sort(listed.begin(), listed.end(),
                   [](const Listed& a, const Listed& b) { return a.path < b.path; });
  tree.entries.reserve(listed.size());
  for (auto& item : listed)
    tree.entries.push_back(std::move(item.entry));
  return tree;
}

}  // namespace brisle::import::cfb
