/*
 * Keeps one open publication with its assets, file path, selection, view and pending states, and
 * tells listeners when they change. Edits, undo and redo pass through session_, which also holds
 * the selection; the view is a value of its own. The layout is made only on demand and remembered
 * with the document version it belongs to, so a changed document makes it stale by itself. Either
 * layoutResult sets the whole document, or pageLayout starts a pass that continueLayout carries on
 * page by page until its result becomes the full layout.
 */
#include "brisle/editor/editor.h"

#include <algorithm>
#include <set>

#include "brisle/editor/text_editing.h"
#include "brisle/model/container.h"
#include "brisle/model/spreads.h"
#include "brisle/render/vector_pictures.h"
#include "brisle/typeset/layout/typeset_engine.h"

namespace brisle::editor {

using model::Value;

// A null "text" means that no text is selected; item ids and text can be set at the same time.
Value emptySelection() {
  return Value::object({{"itemIds", Value::array()}, {"text", nullptr}});
}

// Only "spread" depends on the document; the other values are fixed starting settings.
Value defaultView(const Value& doc) {
  return Value::object({
      {"zoom", 1},
      {"activePage", 0},
      {"editingMasterId", nullptr},
      {"showGuides", true},
      {"showMargins", true},
      {"showBaselines", false},
      {"showRulers", true},
      {"showFrameEdges", true},
      {"showSpecialChars", false},
      {"snapToGuides", true},
      {"snapToObjects", true},
      {"spread", model::isFacing(doc) ? "two-page" : "single"},
      {"showGrid", false},
      {"snapToGrid", false},
      {"grid", Value::object({{"x", 18}, {"y", 18}})},
      {"snapToBaseline", false},
      {"snapTolerance", 6},
      {"showTextFlow", false},
  });
}

namespace {

// Collects the ids of every item of a container, groups included.
void collectItemIds(const Value& items, std::set<std::string>& out) {
  for (const Value& item : items.elements()) {
    out.insert(item["id"].asString());
    if (item.has("items")) collectItemIds(item["items"], out);
  }
}

// Searches depth first, so an item inside a group is found before the group's next sibling. The
// pointer leads into the value passed in and is good only while that value lives.
const Value* findItem(const Value& items, std::string_view id) {
  for (const Value& item : items.elements()) {
    if (item["id"].asStringView() == id) return &item;
    if (const Value* inner = findItem(item["items"], id)) return inner;
  }
  return nullptr;
}

const Value* findContainer(const Value& doc, std::string_view id) {
  for (const char* list : {"pages", "masters"})
    for (const Value& container : doc[list].elements())
      if (container["id"].asStringView() == id) return &container;
  return nullptr;
}

}  // namespace

// view_ is computed from session_.doc(), so session_ has to be declared before view_ in the class:
// members are initialized in order of declaration, not in the order written here.
Editor::Editor(Services services, std::optional<Value> doc, model::AssetStore assets)
    : services_(std::move(services)),
      session_(doc ? std::move(*doc) : model::createDocument()),
      assets_(std::move(assets)),
      view_(defaultView(session_.doc())) {
  if (!services_.layout) services_.layout = [](const Value&) { return emptyLayout(); };
  session_.setSelection(emptySelection());
  // This callback and the listener below capture this, so the editor must stay at one address
  // while they are registered.
  session_.setSelectionSanitizer(
      [this](const Value& d, const Value& s) { return sanitizeSelection(d, s); });
  extensions_.setChangeListener([this] { notify(); });
}

Editor::~Editor() = default;

// Returns the layout of the whole current version. The reference names a member that later calls
// overwrite, so copy the pointer to keep a result.
const LayoutResult& Editor::layoutResult() {
  if (!layoutValid_ || !layoutDoc_.sameNode(doc())) {
    // A pass begun by pageLayout for this very version is completed instead of setting its
    // finished pages again.
    if (pass_ && passDoc_.sameNode(doc())) {
      pass_->finish();
      adoptFinishedPass();
      return layout_;
    }
    // This pass belongs to an older version. passDoc_ and passResult_ may stay behind, since they
    // are read only after pass_ has been tested or set.
    pass_.reset();
    layout_ = services_.layout(doc());
    // A null result becomes the empty layout, so callers can dereference what they get.
    if (!layout_) layout_ = emptyLayout();
    layoutDoc_ = doc();
    layoutValid_ = true;
  }
  return layout_;
}

// Turns a completed pass into the valid layout and clears the pass; returns false and changes
// nothing while pages are still to be set.
bool Editor::adoptFinishedPass() {
  if (!pass_ || !pass_->done()) return false;
  layout_ = passResult_;
  layoutDoc_ = passDoc_;
  layoutValid_ = true;
  pass_.reset();
  passResult_.reset();
  passDoc_ = Value();
  return true;
}

// Returns a layout in which the asked page is set, while other pages may still be missing. Use
// layoutResult where the whole document counts, as for text running over many pages.
const LayoutResult& Editor::pageLayout(std::size_t pageIndex) {
  if (layoutValid_ && layoutDoc_.sameNode(doc())) return layout_;
  if (!services_.engine) return layoutResult();
  // A pass for an older version is replaced, never continued. The result is fetched once here and
  // handed out again after each page, so it has to fill in as the pass proceeds.
  if (!pass_ || !passDoc_.sameNode(doc())) {
    pass_ = services_.engine->beginLayout(doc());
    passResult_ = pass_->result();
    passDoc_ = doc();
  }
  pass_->layoutPage(pageIndex);
  // The other page of the spread is set too, because both are shown together.
  if (auto partner = model::spreadPartner(doc(), pageIndex))
    pass_->layoutPage(partner->partnerIndex);
  if (adoptFinishedPass()) return layout_;
  return passResult_;
}

// Meant to be called repeatedly: sets one more page per call and returns true while the pass has
// work left.
bool Editor::continueLayout() {
  if (layoutValid_ && layoutDoc_.sameNode(doc())) return false;
  // With no pass for this version there is nothing to continue, so the whole layout is made in
  // this one call.
  if (!pass_ || !passDoc_.sameNode(doc())) {
    layoutResult();
    return false;
  }
  pass_->layoutNextPage();
  return !adoptFinishedPass();
}

// Forgets the full layout and any running pass without notifying; callers do that once their own
// state is consistent.
void Editor::dropLayout() {
  layoutValid_ = false;
  layout_.reset();
  layoutDoc_ = Value();
  pass_.reset();
  passResult_.reset();
  passDoc_ = Value();
}

void Editor::invalidateLayout() {
  // Fonts or hyphenation data changed: what the engine cached was set
  // without them.
  if (services_.engine) services_.engine->clearCache();
  // Caches go before notify, because a listener may ask for a layout at once and must not get one
  // built from old data.
  render::forgetVectorPictures();
  dropLayout();
  notify();
}

void Editor::newDocument(const model::DocumentOptions& options) {
  replaceDocument(model::createDocument(options), model::AssetStore(), std::nullopt);
}

// Call it after the session has the new document, since "spread" is read from doc(). Zoom, guides,
// grid and snapping settings survive the change; selection, pending states and layout do not.
void Editor::resetForDocument() {
  session_.setSelection(emptySelection());
  pendingLink_ = Value();
  pendingFormat_ = Value();
  pendingCharStyleId_.reset();
  preferredX_.reset();
  view_ = view_.with("activePage", 0)
              .with("editingMasterId", nullptr)
              .with("spread", model::isFacing(doc()) ? "two-page" : "single");
  dropLayout();
}

void Editor::replaceDocument(Value doc, model::AssetStore assets,
                             std::optional<std::string> filePath) {
  session_.replaceDocument(std::move(doc));
  assets_ = std::move(assets);
  filePath_ = std::move(filePath);
  resetForDocument();
  notify();
}

std::vector<std::string> Editor::open(std::span<const std::uint8_t> bytes,
                                      std::optional<std::string> path) {
  // Reading comes before any change, so an exception here leaves the open document, its assets and
  // its path as they were.
  model::LoadResult loaded = model::readContainer(bytes);
  session_.replaceDocument(std::move(loaded.doc));
  assets_ = std::move(loaded.assets);
  filePath_ = std::move(path);
  resetForDocument();
  // Marked after the replacement so that the state just loaded is the saved one; replaceDocument
  // leaves this mark to its caller.
  history().markSaved();
  notify();
  return loaded.warnings;
}

model::Bytes Editor::save() {
  model::Bytes bytes = model::writeContainer(doc(), assets_);
  // Reached only if writing the container did not throw. The caller stores the returned bytes.
  history().markSaved();
  notify();
  return bytes;
}

bool Editor::apply(const std::string& label, const model::ChangeProcedure& procedure,
                   const model::EditOptions& options) {
  return session_.apply(label, procedure, options);
}

bool Editor::undo() {
  return session_.undo();
}
bool Editor::redo() {
  return session_.redo();
}

// Keeps the ids that still exist on any page or master, in their old order. If "x" was deleted, a
// selection of "a", "x", "b" becomes "a", "b". Ids outside the active container stay.
Value Editor::sanitizeSelection(const Value& doc, const Value& selection) const {
  std::set<std::string> present;
  for (const char* list : {"pages", "masters"})
    for (const Value& container : doc[list].elements())
      collectItemIds(container["items"], present);
  std::vector<Value> kept;
  for (const Value& id : selection["itemIds"].elements())
    if (present.count(id.asString())) kept.push_back(id);
  Value text = sanitizeTextSelection(doc, selection["text"]);
  return selection.with("itemIds", Value::array(std::move(kept))).with("text", text);
}

void Editor::select(Value selection) {
  // A missing field counts as empty, so selecting with "itemIds" alone also ends a text selection.
  if (!selection.has("itemIds")) selection = selection.with("itemIds", Value::array());
  if (!selection.has("text")) selection = selection.with("text", nullptr);
  session_.setSelection(sanitizeSelection(doc(), selection));
  history().seal();
  notify();
}

void Editor::clearSelection() {
  select(emptySelection());
}

// Returns the items in the order of selection, not of stacking. Selected ids that lie outside the
// active page or master are skipped.
std::vector<Value> Editor::selectedItems() const {
  std::vector<Value> items;
  const Value* container = findContainer(doc(), activeContainerId());
  if (!container) return items;
  for (const Value& id : selection()["itemIds"].elements())
    if (const Value* item = findItem((*container)["items"], id.asStringView()))
      items.push_back(*item);
  return items;
}

void Editor::setTool(const std::string& id) {
  tool_ = id;
  // Other tools end the text selection but leave selected items alone.
  if (id != TOOL_SELECT && id != TOOL_TEXT && !selection()["text"].isNull())
    session_.setSelection(selection().with("text", nullptr));
  notify();
}

// Merges one level deep and checks no values. A partial view with "grid" holding only "x" replaces
// the whole grid, so its "y" is lost; pass nested objects complete.
void Editor::setView(const Value& partial) {
  Value view = view_;
  for (const auto& member : partial.members())
    view = view.with(member.key, member.value);
  view_ = view;
  notify();
}

void Editor::setActivePage(long long index) {
  long long pages = static_cast<long long>(doc()["pages"].size());
  // With 5 pages, 7 becomes 4 and -1 becomes 0. The inner max keeps the upper bound at 0 for an
  // empty page list, since std::clamp needs bounds in order.
  long long clamped = std::clamp(index, 0LL, std::max(0LL, pages - 1));
  // Going to a page also leaves master editing; otherwise activeContainerId would go on returning
  // the master.
  view_ = view_.with("activePage", clamped).with("editingMasterId", nullptr);
  session_.setSelection(emptySelection());
  notify();
}

void Editor::setPendingLink(Value link) {
  pendingLink_ = std::move(link);
  notify();
}

void Editor::setPendingFormat(Value format) {
  pendingFormat_ = std::move(format);
  notify();
}

void Editor::setPendingCharStyleId(std::optional<Value> styleId) {
  pendingCharStyleId_ = std::move(styleId);
  notify();
}

// A master being edited takes precedence over the active page.
std::string Editor::activeContainerId() const {
  const Value& master = view_["editingMasterId"];
  if (master.isString()) return master.asString();
  const Value& page = doc()["pages"][static_cast<std::size_t>(view_["activePage"].asNumber())];
  return page["id"].asString();
}

// True means that the command ran, not that it changed something. An unknown id, a record without
// run and a disabled command all give false.
bool Editor::execute(const std::string& id, const Value& argument) {
  const CommandRecord* found = extensions_.command(id);
  if (!found || !found->run) return false;
  // Keep the record alive while it runs: a command may unregister itself.
  CommandRecord command = *found;
  if (command.isEnabled && !command.isEnabled(*this)) return false;
  command.run(*this, argument);
  return true;
}

}  // namespace brisle::editor
