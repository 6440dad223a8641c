#pragma once

// The extension registry: every command, tool, importer, exporter and panel
// the editor offers is a record in one of its maps, added by the
// application itself or by a plug-in and removed the same way. The maps keep
// registration order, which menus and importer lookups rely on; registering
// an id again replaces the record in place, so a plug-in reloaded during a
// session keeps its commands where they were.
//
// Registration hands back an unregister action that removes exactly the
// record it registered: once a record was replaced, the old action is a
// no-op, so the order in which two plug-ins unload cannot remove the other's
// entries. Records are held by shared pointer and compared by identity.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/model/asset_store.h"
#include "brisle/model/value.h"
#include "brisle/render/item_kinds.h"

namespace brisle::editor {

class Editor;
using model::Value;

using Unregister = std::function<void()>;
using DisposeAction = std::function<void()>;

struct CommandRecord {
  std::string id;  // dotted, "edit.undo"
  std::string label;
  std::vector<std::string> shortcut;  // the first combination is the one shown
  std::string category;               // slash path, "format/text"
  std::optional<std::string> icon;
  std::function<bool(const Editor&)> isEnabled;  // absent: always enabled
  std::function<bool(const Editor&)> isChecked;  // present: the command is a toggle
  std::optional<bool> whileEditingText;
  std::function<void(Editor&, const Value& argument)> run;
};

struct ToolRecord {
  std::string id;
  std::string label;
  std::string shortcut;  // one key
  std::string cursor;
};

struct ImportOutcome {
  std::vector<std::string> warnings;
};

// Places a file into the current publication.
struct ImporterRecord {
  std::string id;
  std::string label;
  std::vector<std::string> extensions;  // lower case without the dot; "*" is any
  std::vector<std::string> mimeTypes;
  std::function<ImportOutcome(Editor&, std::span<const std::uint8_t> bytes,
                              const std::string& fileName, const Value& position)>
      import;
};

// A new publication made from a foreign file.
struct OpenedPublication {
  Value doc;
  model::AssetStore assets;
  std::vector<std::string> warnings;
};

struct DocumentImporterRecord {
  std::string id;
  std::string label;
  std::vector<std::string> extensions;
  std::vector<std::string> mimeTypes;
  std::function<OpenedPublication(std::span<const std::uint8_t> bytes, const std::string& fileName)>
      open;
};

struct ExporterRecord {
  std::string id;
  std::string label;
  std::string extension;
  std::string mimeType;
  std::function<model::Bytes(Editor&, const Value& options)> exportFile;
};

// Whatever the panel host needs besides the id.
struct PanelRecord {
  std::string id;
  Value props;
};

// A kind of custom item (the `custom` item type names its kind). What
// `toDrawables` answers is what page scenes draw for such an item; without
// it the item shows its box.
struct ItemKindRecord {
  std::string id;  // the name custom items give as their kind
  std::string label;
  std::function<std::vector<render::Drawable>(const Value& item)> toDrawables;
};

class ExtensionRegistry;

struct Plugin {
  std::string id;
  std::optional<std::string> name;
  // Registers the plug-in's records; the returned action undoes that.
  std::function<DisposeAction(ExtensionRegistry&)> activate;
};

// Records of one kind by id, in the order of first registration.
template <typename Record>
class RecordMap {
 public:
  using Pointer = std::shared_ptr<const Record>;

  // Replaces an entry with the same id in place, else appends.
  Pointer put(Record record) {
    auto pointer = std::make_shared<const Record>(std::move(record));
    for (Pointer& entry : entries_) {
      if (entry->id == pointer->id) {
        entry = pointer;
        return pointer;
      }
    }
    entries_.push_back(pointer);
    return pointer;
  }

  // Removes the entry only while it is still that very record.
  bool remove(const Pointer& record) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (*it == record) {
        entries_.erase(it);
        return true;
      }
    }
    return false;
  }

  const Record* find(std::string_view id) const {
    for (const Pointer& entry : entries_)
      if (entry->id == id) return entry.get();
    return nullptr;
  }

  const std::vector<Pointer>& entries() const noexcept { return entries_; }
  std::size_t size() const noexcept { return entries_.size(); }

 private:
  std::vector<Pointer> entries_;
};

class ExtensionRegistry {
 public:
  // Called after every registration and unregistration.
  void setChangeListener(std::function<void()> listener) { changed_ = std::move(listener); }

  Unregister registerCommand(CommandRecord record);
  Unregister registerTool(ToolRecord record);
  Unregister registerImporter(ImporterRecord record);
  Unregister registerDocumentImporter(DocumentImporterRecord record);
  Unregister registerExporter(ExporterRecord record);
  Unregister registerPanel(PanelRecord record);
  // The item-kind table is shared by every editor in the process, and so
  // is the page scenes' table the kind is handed on to.
  Unregister registerItemKind(ItemKindRecord kind);

  // Unloads a plug-in with the same id first. Exceptions from `activate`
  // propagate; nothing is stored for the plug-in then.
  void loadPlugin(const Plugin& plugin);
  // False when no plug-in of that id is loaded.
  bool unloadPlugin(const std::string& id);
  bool hasPlugin(std::string_view id) const { return disposers_.count(std::string(id)) > 0; }

  const RecordMap<CommandRecord>& commands() const noexcept { return commands_; }
  const RecordMap<ToolRecord>& tools() const noexcept { return tools_; }
  const RecordMap<ImporterRecord>& importers() const noexcept { return importers_; }
  const RecordMap<DocumentImporterRecord>& documentImporters() const noexcept {
    return documentImporters_;
  }
  const RecordMap<ExporterRecord>& exporters() const noexcept { return exporters_; }
  const RecordMap<PanelRecord>& panels() const noexcept { return panels_; }

  const CommandRecord* command(std::string_view id) const { return commands_.find(id); }

  // The first importer whose extensions hold the lower-cased text after the
  // last "." of the name, or whose media types hold `mimeType`.
  const ImporterRecord* importerFor(std::string_view fileName, std::string_view mimeType) const;
  const DocumentImporterRecord* documentImporterFor(std::string_view fileName,
                                                    std::string_view mimeType) const;

 private:
  template <typename Record>
  Unregister add(RecordMap<Record>& map, Record record);
  void changed() const {
    if (changed_) changed_();
  }

  RecordMap<CommandRecord> commands_;
  RecordMap<ToolRecord> tools_;
  RecordMap<ImporterRecord> importers_;
  RecordMap<DocumentImporterRecord> documentImporters_;
  RecordMap<ExporterRecord> exporters_;
  RecordMap<PanelRecord> panels_;
  std::map<std::string, DisposeAction> disposers_;
  std::function<void()> changed_;
};

// The application's exporters: "pdf" (the whole publication), "svg" (the
// page `pageIndex` of the options, else the active one) and, in native
// builds, "png" (that page at `dpi`, default 150). The browser encodes PNG
// itself, from the page the shell paints. Each needs the editor's engine
// for fonts and fails with "The {what} exporter is not available yet."
// without one.
std::vector<Unregister> registerExporters(ExtensionRegistry& registry);

// The registered custom item kinds, in registration order.
std::vector<ItemKindRecord> itemKinds();

// The lower-cased text after the last "." of a file name; empty without one.
std::string fileExtension(std::string_view fileName);

}  // namespace brisle::editor
