#pragma once

// The editor object: owner of the work on the open publication. It holds the
// current version (through the model's EditSession, which also keeps the
// undo history and the selection), the AssetStore of its bytes, the view
// settings of the window, the active tool, the pending formatting and link,
// the path of the file last opened or saved, and the extension registry.
//
// Every change of what the user interface shows goes through `notify`,
// which increments `version` and calls the listeners; changes of the
// publication notify through the session. The layout is computed lazily,
// once per publication version, and dropped when the version changes or
// fonts and hyphenation data change (`invalidateLayout`).
//
// Painting a page needs only what that page shows, so `pageLayout` lays
// the version out only as far as the page (and its spread partner) needs
// and goes on from there on the next request; `layoutResult` finishes the
// same pass. Both hand out the one result object, which grows in place
// until it is the whole layout, so caches keyed by its address stay valid.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "brisle/editor/extension_registry.h"
#include "brisle/editor/services.h"
#include "brisle/model/asset_store.h"
#include "brisle/model/defaults.h"
#include "brisle/model/edit_session.h"
#include "brisle/model/value.h"

namespace brisle::typeset {
class IncrementalLayout;
}  // namespace brisle::typeset

namespace brisle::editor {

inline constexpr const char* TOOL_SELECT = "select";
inline constexpr const char* TOOL_TEXT = "text";

// {"itemIds": [], "text": null}
Value emptySelection();
// The view record of a new window for a publication (spread by isFacing).
Value defaultView(const Value& doc);

class Editor {
 public:
  using Listener = std::function<void()>;
  using Unsubscribe = std::function<void()>;

  explicit Editor(Services services, std::optional<Value> doc = std::nullopt,
                  model::AssetStore assets = {});
  ~Editor();
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  const Services& services() const noexcept { return services_; }
  const Value& doc() const noexcept { return session_.doc(); }
  const model::AssetStore& assets() const noexcept { return assets_; }
  model::AssetStore& assets() noexcept { return assets_; }
  model::EditSession& session() noexcept { return session_; }
  model::UndoHistory& history() noexcept { return session_.history(); }
  const model::UndoHistory& history() const noexcept { return session_.history(); }
  const Value& selection() const noexcept { return session_.selection(); }
  const Value& view() const noexcept { return view_; }
  const std::string& tool() const noexcept { return tool_; }
  const Value& pendingFormat() const noexcept { return pendingFormat_; }
  // Absent, null, or a character style id.
  const std::optional<Value>& pendingCharStyleId() const noexcept { return pendingCharStyleId_; }
  const std::optional<std::string>& filePath() const noexcept { return filePath_; }
  const Value& pendingLink() const noexcept { return pendingLink_; }
  const std::optional<double>& preferredX() const noexcept { return preferredX_; }
  ExtensionRegistry& extensions() noexcept { return extensions_; }
  const ExtensionRegistry& extensions() const noexcept { return extensions_; }
  std::uint64_t version() const noexcept { return session_.getVersion(); }
  bool dirty() const noexcept { return session_.dirty(); }

  // The layout of the current version, computed once per version.
  const typeset::DocumentLayout& layout() { return *layoutResult(); }
  // The same, shared with whoever draws from it.
  const LayoutResult& layoutResult();
  // A layout of the current version in which at least the page and its
  // spread partner are laid out; the whole layout once it is done.
  const LayoutResult& pageLayout(std::size_t pageIndex);
  // Lays out the next page of the current version's pass; false when the
  // whole layout is made.
  bool continueLayout();
  void invalidateLayout();

  // A new publication made from the options, with an empty AssetStore.
  void newDocument(const model::DocumentOptions& options = {});
  // Makes `doc` current with its assets and path: history, selection and
  // pending link cleared, first page active, master editing left, spread
  // chosen from isFacing, layout dropped; then notifies.
  void replaceDocument(Value doc, model::AssetStore assets, std::optional<std::string> filePath);
  // Reads a publication file (throws model::DocumentError with the user's
  // message), makes it current, marks the history saved and returns the
  // repair warnings.
  std::vector<std::string> open(std::span<const std::uint8_t> bytes,
                                std::optional<std::string> path);
  // The archive bytes of the current publication and assets; marks the
  // history saved and notifies.
  model::Bytes save();
  void setFilePath(std::optional<std::string> path) { filePath_ = std::move(path); }

  bool apply(const std::string& label, const model::ChangeProcedure& procedure,
             const model::EditOptions& options = {});
  bool undo();
  bool redo();

  void select(Value selection);
  void clearSelection();
  // The selected item records, in selection order, found on the active
  // container (groups searched too).
  std::vector<Value> selectedItems() const;
  // Tools other than "select" and "text" end text editing.
  void setTool(const std::string& id);
  // Merges a partial view record.
  void setView(const Value& partial);
  // Clamped to the pages; leaves master editing and clears the selection.
  void setActivePage(long long index);
  void setPendingLink(Value link);
  void setPendingFormat(Value format);
  void setPendingCharStyleId(std::optional<Value> styleId);
  void setPreferredX(std::optional<double> x) { preferredX_ = x; }
  // Drops the pending format and character style without notifying, for
  // selection changes that notify once for everything.
  void clearPendingFormat() {
    pendingFormat_ = Value();
    pendingCharStyleId_.reset();
  }
  // The id of the master being edited, else of the active page.
  std::string activeContainerId() const;

  // False when the command is missing or disabled; otherwise runs it.
  bool execute(const std::string& id, const Value& argument = Value());

  Unsubscribe subscribe(Listener listener) { return session_.subscribe(std::move(listener)); }
  void notify() { session_.emit(); }

 private:
  Value sanitizeSelection(const Value& doc, const Value& selection) const;
  void resetForDocument();

  Services services_;
  model::EditSession session_;
  model::AssetStore assets_;
  Value view_;
  std::string tool_ = TOOL_SELECT;
  Value pendingFormat_;
  std::optional<Value> pendingCharStyleId_;
  std::optional<std::string> filePath_;
  Value pendingLink_;
  std::optional<double> preferredX_;
  ExtensionRegistry extensions_;
  void dropLayout();
  bool adoptFinishedPass();

  LayoutResult layout_;
  Value layoutDoc_;  // the version layout_ belongs to
  bool layoutValid_ = false;
  // The pass of the current version while it is not done, and its result.
  std::unique_ptr<typeset::IncrementalLayout> pass_;
  LayoutResult passResult_;
  Value passDoc_;
};

}  // namespace brisle::editor
