/*
 * Keeps the records that extend the editor: commands, tools, importers, exporters, panels and item
 * kinds. Most register calls go through add, which stores the record, signals a change and returns
 * an action that undoes the registration. Item kinds live in one table shared by all registries,
 * and are also passed to the renderer. Plugins register through the registry they receive, and it
 * keeps one dispose action per plugin id for unloading.
 */
#include "brisle/editor/extension_registry.h"

#include <algorithm>

namespace brisle::editor {

namespace {

// A function-local static is built on first use, so the table is ready even if something registers
// during static initialisation.
RecordMap<ItemKindRecord>& itemKindTable() {
  static RecordMap<ItemKindRecord> table;
  return table;
}

// Changes only A to Z, independent of the locale; other bytes, including those of UTF-8
// characters, stay as they are.
std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Entry order decides before the kind of match: an earlier record that claims the MIME type beats
// a later one that claims the extension. Claimed extensions must be lower case without a dot, as
// fileExtension returns them.
template <typename Record>
const Record* firstClaiming(const RecordMap<Record>& map, std::string_view fileName,
                            std::string_view mimeType) {
  std::string extension = fileExtension(fileName);
  for (const auto& entry : map.entries()) {
    const auto& extensions = entry->extensions;
    if (!extension.empty() &&
        std::find(extensions.begin(), extensions.end(), extension) != extensions.end())
      return entry.get();
    if (!mimeType.empty() && std::find(entry->mimeTypes.begin(), entry->mimeTypes.end(),
                                       mimeType) != entry->mimeTypes.end())
      return entry.get();
  }
  return nullptr;
}

}  // namespace

// "Photo.JPEG" gives "jpeg" and "archive.tar.gz" gives "gz". A name without a dot, or ending in
// one, gives an empty string, which the lookups never match against a claimed extension.
std::string fileExtension(std::string_view fileName) {
  std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return {};
  return lowerAscii(fileName.substr(dot + 1));
}

// The returned action captures this registry and its map by address, so it must not be run after
// the registry is gone.
template <typename Record>
Unregister ExtensionRegistry::add(RecordMap<Record>& map, Record record) {
  auto pointer = map.put(std::move(record));
  changed();
  // The action holds the record it registered, so it can tell it from a
  // later replacement under the same id.
  return [this, &map, pointer] {
    if (map.remove(pointer)) changed();
  };
}

Unregister ExtensionRegistry::registerCommand(CommandRecord record) {
  return add(commands_, std::move(record));
}
Unregister ExtensionRegistry::registerTool(ToolRecord record) {
  return add(tools_, std::move(record));
}
Unregister ExtensionRegistry::registerImporter(ImporterRecord record) {
  return add(importers_, std::move(record));
}
Unregister ExtensionRegistry::registerDocumentImporter(DocumentImporterRecord record) {
  return add(documentImporters_, std::move(record));
}
Unregister ExtensionRegistry::registerExporter(ExporterRecord record) {
  return add(exporters_, std::move(record));
}
Unregister ExtensionRegistry::registerPanel(PanelRecord record) {
  return add(panels_, std::move(record));
}

Unregister ExtensionRegistry::registerItemKind(ItemKindRecord kind) {
  // The scenes' table removes its provider only while it is still the
  // registered one, just as ours does, so both forget the same record.
  std::function<void()> unregisterDrawing = render::registerItemKind({kind.id, kind.toDrawables});
  // The move has to follow the renderer's registration, which still reads the id and toDrawables
  // from `kind`.
  auto pointer = itemKindTable().put(std::move(kind));
  changed();
  return [this, pointer, unregisterDrawing] {
    unregisterDrawing();
    if (itemKindTable().remove(pointer)) changed();
  };
}

void ExtensionRegistry::loadPlugin(const Plugin& plugin) {
  // The old plugin of this id is disposed of before the new one activates, so their registrations
  // do not overlap.
  unloadPlugin(plugin.id);
  DisposeAction dispose;
  if (plugin.activate) dispose = plugin.activate(*this);
  // An empty action stands in when the plugin gives none, so unloadPlugin can call it and still
  // report that the plugin was loaded.
  if (!dispose) dispose = [] {};
  disposers_[plugin.id] = std::move(dispose);
}

bool ExtensionRegistry::unloadPlugin(const std::string& id) {
  auto found = disposers_.find(id);
  if (found == disposers_.end()) return false;
  // Moved out and erased before it runs, so a dispose action that calls back into the registry
  // finds this id already gone.
  DisposeAction dispose = std::move(found->second);
  disposers_.erase(found);
  dispose();
  return true;
}

// Works like firstClaiming, with "*" added as a claim on every file, even one without an
// extension. Such a record hides all those after it in the table.
const ImporterRecord* ExtensionRegistry::importerFor(std::string_view fileName,
                                                     std::string_view mimeType) const {
  std::string extension = fileExtension(fileName);
  for (const auto& entry : importers_.entries()) {
    for (const std::string& claimed : entry->extensions)
      if (claimed == "*" || (!extension.empty() && claimed == extension)) return entry.get();
    if (!mimeType.empty() && std::find(entry->mimeTypes.begin(), entry->mimeTypes.end(),
                                       mimeType) != entry->mimeTypes.end())
      return entry.get();
  }
  return nullptr;
}

const DocumentImporterRecord* ExtensionRegistry::documentImporterFor(
    std::string_view fileName, std::string_view mimeType) const {
  return firstClaiming(documentImporters_, fileName, mimeType);
}

// Returns copies, so the list stays valid when kinds are registered or removed later.
std::vector<ItemKindRecord> itemKinds() {
  std::vector<ItemKindRecord> kinds;
  for (const auto& entry : itemKindTable().entries())
    kinds.push_back(*entry);
  return kinds;
}

}  // namespace brisle::editor
