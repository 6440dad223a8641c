// The editor core as the shell sees it: one EditorCore object per window,
// with JSON text in and out, Uint8Array for file bytes, and a change
// callback. Refusals never cross as exceptions: every entry point catches
// and answers {"error": message}, so the shell shows the user's message
// instead of an opaque WebAssembly exception.

#include <emscripten/bind.h>
#include <emscripten/emscripten.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "brisle/editor/application_state.h"
#include "brisle/editor/document_files.h"
#include "brisle/editor/editor.h"
#include "brisle/editor/interface_texts.h"
#include "brisle/editor/page_view.h"
#include "brisle/editor/services.h"
#include "brisle/import/errors.h"
#include "brisle/model/container.h"
#include "brisle/model/defaults.h"
#include "brisle/model/json.h"
#include "brisle/model/text_services.h"
#include "brisle/render/command_buffer_surface.h"
#include "brisle/render/painter.h"
#include "brisle/typeset/fonts/bundled_fonts.h"
#include "brisle/typeset/fonts/font_registry.h"
#include "brisle/typeset/hyphenation/hyphenation.h"
#include "browser_hyphenation_loader.h"
#include "browser_text_services.h"
#include "core_context.h"
#include "import_transfer.h"

namespace brisle::web {

namespace {

using emscripten::val;
using model::Value;

int pixels(double points, double scale) {
  double rounded = std::round(points * scale);
  return rounded >= 1 && std::isfinite(rounded) ? static_cast<int>(rounded) : 1;
}

Value parse(const std::string& json) {
  return json.empty() ? Value() : model::parseJson(json);
}

std::string errorJson(const std::exception& error) {
  return model::toJson(Value::object({{"error", error.what()}}));
}

Value stringList(const std::vector<std::string>& items) {
  std::vector<Value> values(items.begin(), items.end());
  return Value::array(std::move(values));
}

Value shortcutValue(const std::vector<std::string>& shortcut) {
  return stringList(shortcut);
}

std::optional<std::string> optionalString(const Value& value) {
  if (value.isString()) return value.asString();
  return std::nullopt;
}

model::DocumentOptions documentOptions(const Value& options) {
  model::DocumentOptions out;
  out.locale = optionalString(options["locale"]);
  out.title = optionalString(options["title"]);
  out.paperId = optionalString(options["paperId"]);
  out.orientation = optionalString(options["orientation"]);
  if (options["width"].isNumber()) out.width = options["width"].asNumber();
  if (options["height"].isNumber()) out.height = options["height"].asNumber();
  if (options["pageCount"].isNumber())
    out.pageCount = static_cast<int>(options["pageCount"].asNumber());
  if (options["facingPages"].isBool()) out.facingPages = options["facingPages"].asBool();
  return out;
}

std::vector<std::pair<std::string, StateSection>>& stateSections() {
  static std::vector<std::pair<std::string, StateSection>> sections;
  return sections;
}

std::function<void()>& shellNotifier() {
  static std::function<void()> notifier;
  return notifier;
}

}  // namespace

CoreContext& coreContext() {
  static CoreContext context;
  return context;
}

void addStateSection(std::string name, StateSection section) {
  stateSections().emplace_back(std::move(name), std::move(section));
}

void notifyShell() {
  if (shellNotifier()) shellNotifier()();
}

class EditorCore {
 public:
  EditorCore() = default;
  ~EditorCore() {
    if (textServices_) model::setTextServices(nullptr);
    if (coreContext().editor == editor_.get()) {
      coreContext() = CoreContext();
      shellNotifier() = nullptr;
    }
  }

  // The shell's bridge to Intl and TextDecoder becomes the text services.
  void setTextBridge(val bridge) {
    textServices_ = std::make_unique<BrowserTextServices>(std::move(bridge));
    model::setTextServices(textServices_.get());
  }

  // fetcher(key) downloads "<key>.bhyp" and answers with deliverHyphenation.
  void setHyphenationFetcher(val fetcher) {
    hyphenation_ = std::make_shared<BrowserHyphenationLoader>(std::move(fetcher));
    typeset::setHyphenationLoader(hyphenation_);
  }

  void deliverHyphenation(const std::string& key, val bytes, const std::string& error) {
    if (hyphenation_)
      hyphenation_->deliver(key, bytes.isUndefined() ? std::vector<std::uint8_t>() : bytesOf(bytes),
                            error);
  }

  // Loads the pattern sets of the given language tags not loaded before;
  // done({loaded, failed, error}) once all have answered.
  void loadHyphenation(const std::string& tagsJson, val done) {
    std::vector<std::string> tags;
    // The parsed list must outlive the loop over its elements.
    const Value list = parse(tagsJson);
    for (const Value& tag : list.elements())
      tags.push_back(tag.asString());
    typeset::loadHyphenation(tags, [done](const typeset::HyphenationLoadResult& result) {
      done(model::toJson(Value::object({{"loaded", stringList(result.loadedKeys)},
                                        {"failed", stringList(result.failedKeys)},
                                        {"error", result.error}})));
    });
  }

  // Loads the hyphenation patterns of the languages the current publication
  // uses that were not prepared before while this window is open; when
  // patterns arrived the layout is made again. done({loaded, failed,
  // error}) either way.
  void prepareLanguages(val done) {
    std::vector<std::string> fresh;
    if (editor_)
      for (const std::string& tag : editor::documentLanguages(editor_->doc()))
        if (preparedLanguages_.insert(tag).second) fresh.push_back(tag);
    typeset::loadHyphenation(fresh, [this, done](const typeset::HyphenationLoadResult& result) {
      if (!result.loadedKeys.empty() && editor_) editor_->invalidateLayout();
      done(model::toJson(Value::object({{"loaded", stringList(result.loadedKeys)},
                                        {"failed", stringList(result.failedKeys)},
                                        {"error", result.error}})));
    });
  }

  // Creates the font registry over the linked HarfBuzz shaping and
  // subsetting code. False when that fails; the editor then runs without.
  bool startTypesetting() {
    try {
      fonts_ = std::make_unique<typeset::HbFontRegistry>();
      return true;
    } catch (const std::exception& error) {
      std::cerr << "[brisle] typesetting engine unavailable: " << error.what() << "\n";
      fonts_.reset();
      return false;
    }
  }

  bool hasFonts() const { return fonts_ != nullptr; }
  bool importPluginLoaded() const { return importPluginLoaded_; }

  // [{file, family, weight, style}] in registration order.
  std::string bundledFonts() const {
    std::vector<Value> list;
    for (const typeset::BundledFont& font : typeset::BUNDLED_FONTS)
      list.push_back(Value::object({{"file", font.file},
                                    {"family", font.family},
                                    {"weight", font.weight},
                                    {"style", typeset::fontStyleName(font.style)}}));
    return model::toJson(Value::array(std::move(list)));
  }

  // Keeps the bytes of one built-in font file until registerBundledFonts.
  void addFontFile(const std::string& file, val bytes) {
    fetchedFonts_[file] = std::make_shared<const std::vector<std::uint8_t>>(bytesOf(bytes));
  }

  // Registers the fetched built-in fonts in list order; a file that was not
  // fetched fails with the reason the shell gave (noteFontFailure).
  std::string registerBundledFonts() {
    if (!fonts_) return model::toJson(Value::object({{"error", "no font registry"}}));
    auto loader = [this](std::string_view file) -> typeset::FontBytes {
      auto found = fetchedFonts_.find(std::string(file));
      if (found != fetchedFonts_.end()) return found->second;
      auto failure = fontFailures_.find(std::string(file));
      throw std::runtime_error(failure != fontFailures_.end() ? failure->second : "not fetched");
    };
    typeset::BundledFontsLoad load = typeset::loadBundledFonts(*fonts_, loader);
    fetchedFonts_.clear();
    std::vector<Value> failed;
    for (const typeset::FontLoadFailure& failure : load.failed)
      failed.push_back(Value::object({{"file", failure.file}, {"error", failure.error}}));
    return model::toJson(Value::object({{"faces", static_cast<double>(load.faces.size())},
                                        {"families", stringList(fonts_->families())},
                                        {"failed", Value::array(std::move(failed))}}));
  }

  void noteFontFailure(const std::string& file, const std::string& reason) {
    fontFailures_[file] = reason;
  }

  // Registers a font the user's system has (bytes from the host).
  std::string registerSystemFont(val bytes) {
    if (!fonts_) return model::toJson(Value::object({{"error", "no font registry"}}));
    try {
      auto faces = fonts_->registerFont(bytesOf(bytes), typeset::FaceSource::System);
      if (editor_) editor_->invalidateLayout();
      return model::toJson(Value::object({{"faces", static_cast<double>(faces.size())}}));
    } catch (const std::exception& error) {
      return errorJson(error);
    }
  }

  // The start-up publication: {locale, units ("auto" keeps the locale's)}.
  std::string createEditor(const std::string& optionsJson) {
    try {
      Value options = parse(optionsJson);
      Value doc = model::createDocument(documentOptions(options));
      std::string units = options["units"].asString();
      if (!units.empty() && units != "auto") doc = doc.with("units", units);
      editor_ = std::make_unique<editor::Editor>(editor::createServices(fonts_.get()), doc);
      editor_->history().markSaved();
      editor::registerExporters(editor_->extensions());
      loadImportPlugin();
      editor_->subscribe([this] { changed(); });
      state_.setListener([this] { changed(); });
      coreContext() = CoreContext{editor_.get(), &state_, fonts_.get()};
      shellNotifier() = [this] { changed(); };
      return model::toJson(Value::object({{"ok", true}}));
    } catch (const std::exception& error) {
      return errorJson(error);
    }
  }

  // listener() after every change of the editor or the application state.
  void subscribe(val listener) { listeners_.push_back(std::move(listener)); }

  // Everything the shell renders, as one record.
  std::string state() const {
    if (!editor_) return "null";
    const editor::Editor& e = *editor_;
    const Value& doc = e.doc();
    std::vector<Value> pages;
    const Value& setup = doc["setup"];
    for (const Value& page : doc["pages"].elements())
      pages.push_back(Value::object(
          {{"id", page["id"]}, {"width", setup["width"]}, {"height", setup["height"]}}));
    std::vector<Value> commands;
    for (const auto& command : e.extensions().commands().entries()) {
      commands.push_back(Value::object(
          {{"id", command->id},
           {"label", editor::commandLabel(command->id, command->label)},
           {"shortcut", shortcutValue(command->shortcut)},
           {"category", command->category},
           {"enabled", !command->isEnabled || command->isEnabled(e)},
           {"checked", command->isChecked ? Value(command->isChecked(e)) : Value()}}));
    }
    const auto& history = e.history();
    Value record = Value::object({
        {"version", static_cast<double>(e.version())},
        {"docId", doc["id"]},
        {"title", doc["meta"]["title"]},
        {"dirty", e.dirty()},
        {"canUndo", history.canUndo()},
        {"canRedo", history.canRedo()},
        {"undoLabel", history.undoLabel() ? Value(*history.undoLabel()) : Value()},
        {"redoLabel", history.redoLabel() ? Value(*history.redoLabel()) : Value()},
        {"filePath", e.filePath() ? Value(*e.filePath()) : Value()},
        {"suggestedName", editor::saveFileName(e, state_)},
        {"pages", Value::array(std::move(pages))},
        {"visiblePages", visiblePageList(doc, e.view())},
        {"view", e.view()},
        {"selection", e.selection()},
        {"tool", e.tool()},
        {"commands", Value::array(std::move(commands))},
        {"app", state_.record()},
    });
    for (const auto& [name, section] : stateSections())
      record = record.with(name, section(e));
    return model::toJson(record);
  }

  // The whole publication JSON (for the debugging handle and tests).
  std::string documentJson() const { return editor_ ? model::toJson(editor_->doc()) : "null"; }

  // Registers a command whose work the shell does: run(argumentJson) may
  // return a promise, which the shell awaits. isEnabled() → boolean, or
  // undefined for always.
  void registerCommand(const std::string& recordJson, val run, val isEnabled) {
    if (!editor_) return;
    Value record = parse(recordJson);
    editor::CommandRecord command;
    command.id = record["id"].asString();
    command.label = record["label"].asString();
    command.category = record["category"].asString();
    if (record["shortcut"].isString()) command.shortcut.push_back(record["shortcut"].asString());
    for (const Value& key : record["shortcut"].elements())
      command.shortcut.push_back(key.asString());
    command.icon = optionalString(record["icon"]);
    if (record["whileEditingText"].isBool())
      command.whileEditingText = record["whileEditingText"].asBool();
    command.run = [run](editor::Editor&, const Value& argument) { run(model::toJson(argument)); };
    if (!isEnabled.isUndefined() && !isEnabled.isNull())
      command.isEnabled = [isEnabled](const editor::Editor&) { return isEnabled().as<bool>(); };
    unregister_[command.id] = editor_->extensions().registerCommand(std::move(command));
  }

  void unregisterCommand(const std::string& id) {
    auto found = unregister_.find(id);
    if (found == unregister_.end()) return;
    found->second();
    unregister_.erase(found);
  }

  bool execute(const std::string& id, const std::string& argumentJson) {
    if (!editor_) return false;
    try {
      return editor_->execute(id, parse(argumentJson));
    } catch (const std::exception& error) {
      state_.notify(error.what(), editor::NoticeKind::Error);
      return true;
    }
  }

  // {outcome: "opened" | "refused" | "busy" | "import", importerId, warnings}
  std::string openFile(const std::string& name, const std::string& pathJson, val bytes,
                       const std::string& handleJson) {
    if (!editor_) return "null";
    try {
      std::vector<std::uint8_t> data = bytesOf(bytes);
      editor::FileToOpen file{name, optionalString(parse(pathJson)), data, parse(handleJson)};
      editor::OpenResult result = editor::openFile(*editor_, state_, fonts_.get(), file);
      static const char* const OUTCOMES[] = {"opened", "refused", "busy", "import"};
      return model::toJson(Value::object({{"outcome", OUTCOMES[static_cast<int>(result.outcome)]},
                                          {"importerId", result.importerId},
                                          {"warnings", stringList(result.warnings)}}));
    } catch (const std::exception& error) {
      return errorJson(error);
    }
  }

  // {bytes, suggestedName, filters, target, mimeType} for the platform's
  // saveFile, or {error}.
  val prepareSave(bool saveAs, bool embedFonts) {
    val out = val::object();
    if (!editor_) return out;
    try {
      editor::SaveRequest request = editor::prepareSave(
          *editor_, state_, saveAs ? editor::SaveKind::SaveAs : editor::SaveKind::Save,
          fonts_.get(), embedFonts);
      out.set("bytes", toUint8Array(request.bytes));
      out.set("suggestedName", request.suggestedName);
      out.set("filters", model::toJson(request.filters));
      out.set("target", model::toJson(request.target));
      out.set("mimeType", request.mimeType);
    } catch (const std::exception& error) {
      out.set("error", std::string(error.what()));
    }
    return out;
  }

  void completeSave(const std::string& writtenJson) {
    if (editor_) editor::completeSave(*editor_, state_, parse(writtenJson));
  }

  void failSave(const std::string& message) { editor::failSave(state_, message); }

  // The file a registered exporter ("pdf", "svg") makes of the publication:
  // {bytes, extension, mimeType}, or {error} when there is no such exporter
  // or it refuses (a page outside the publication).
  val exportWith(const std::string& exporterId, const std::string& optionsJson) {
    val out = val::object();
    try {
      const editor::ExporterRecord* exporter =
          editor_ ? editor_->extensions().exporters().find(exporterId) : nullptr;
      if (!exporter) throw std::runtime_error("No exporter \"" + exporterId + "\".");
      out.set("bytes", toUint8Array(exporter->exportFile(*editor_, parse(optionsJson))));
      out.set("extension", exporter->extension);
      out.set("mimeType", exporter->mimeType);
    } catch (const std::exception& error) {
      out.set("error", std::string(error.what()));
    }
    return out;
  }

  // The archive of the current publication as it is (marks it saved).
  val writeDocument() {
    if (!editor_) return val::null();
    return toUint8Array(editor_->save());
  }

  void newDocument(const std::string& optionsJson) {
    if (!editor_) return;
    editor_->newDocument(documentOptions(parse(optionsJson)));
    state_.update(Value::object({{"saveTarget", nullptr}, {"untitledName", nullptr}}));
  }

  // A new publication file made from options without touching the editor.
  val createPublicationFile(const std::string& optionsJson) {
    Value doc = model::createDocument(documentOptions(parse(optionsJson)));
    return toUint8Array(model::writeContainer(doc, model::AssetStore()));
  }

  // What a publication file holds: {title, pages, assets, warnings} or
  // {error}.
  std::string inspectFile(val bytes) const {
    try {
      std::vector<std::uint8_t> data = bytesOf(bytes);
      model::LoadResult loaded = model::readContainer(data);
      return model::toJson(
          Value::object({{"id", loaded.doc["id"]},
                         {"title", loaded.doc["meta"]["title"]},
                         {"pages", static_cast<double>(loaded.doc["pages"].size())},
                         {"assets", static_cast<double>(loaded.assets.size())},
                         {"warnings", stringList(loaded.warnings)}}));
    } catch (const std::exception& error) {
      return errorJson(error);
    }
  }

  // The page drawn as a command buffer for the shell's Canvas 2D replayer:
  // {width, height (pixels at `scale` per point), commands (Float64Array),
  // pictures ([{number, mime, bytes}] filed since the last buffer)}.
  // `placeholders` marks empty and unusable picture frames, as on screen;
  // thumbnails go without.
  val pageCommands(double pageIndex, double scale, bool placeholders) {
    if (!editor_ || !(scale > 0) || pageIndex < 0) return val::null();
    const Value& doc = editor_->doc();
    if (!paint_) paint_ = std::make_unique<PaintState>(fonts_.get());
    // The scene cache knows its layout by address, so the layout it was
    // filled for is kept until it is replaced. Only what this page shows
    // is laid out before it is drawn; the rest follows on later requests.
    paint_->layout = editor_->pageLayout(static_cast<std::size_t>(pageIndex));
    render::CommandBufferSurface surface(paint_->glyphNumbers, paint_->pictures);
    surface.setTransform(model::scaling(scale));
    render::RenderPageOptions options;
    options.doc = &doc;
    options.layout = paint_->layout.get();
    options.pageIndex = static_cast<std::size_t>(pageIndex);
    options.assets = &editor_->assets();
    options.fonts = fonts_.get();
    options.glyphs = paint_->glyphs.get();
    options.images = &paint_->images;
    options.scenes = &paint_->scenes;
    options.placeholders = placeholders;
    render::renderPage(surface, options);

    val out = val::object();
    out.set("width", pixels(doc["setup"]["width"].asNumber(0), scale));
    out.set("height", pixels(doc["setup"]["height"].asNumber(0), scale));
    out.set("commands", toFloat64Array(surface.commands()));
    val pictures = val::array();
    const auto& filed = paint_->pictures.pictures();
    for (; paint_->picturesSent < filed.size(); ++paint_->picturesSent) {
      val picture = val::object();
      picture.set("number", static_cast<double>(paint_->picturesSent));
      picture.set("mime", filed[paint_->picturesSent].mime);
      picture.set("bytes", toUint8Array(filed[paint_->picturesSent].bytes));
      pictures.call<void>("push", picture);
      // The replayer keeps the bytes from now on.
      paint_->pictures.release(static_cast<std::uint32_t>(paint_->picturesSent));
    }
    out.set("pictures", pictures);
    return out;
  }

  // Fit within maxWidth × maxHeight pixels, without placeholders.
  val thumbnailCommands(double pageIndex, double maxWidth, double maxHeight) {
    if (!editor_) return val::null();
    const Value& setup = editor_->doc()["setup"];
    double width = setup["width"].asNumber(0), height = setup["height"].asNumber(0);
    if (!(width > 0 && height > 0)) return val::null();
    return pageCommands(pageIndex, std::min(maxWidth / width, maxHeight / height), false);
  }

  // After the replayer lost its glyph paths and pictures (a new window):
  // every outline and picture is sent again.
  void resetPaintCaches() { paint_.reset(); }

  // {dropped: [page id], queue: [{index, id}]}: the thumbnails to drop and
  // the pages to draw again, the active page first.
  std::string refreshThumbnails() {
    if (!editor_) return "null";
    const Value& doc = editor_->doc();
    auto active =
        static_cast<std::size_t>(std::max(0.0, editor_->view()["activePage"].asNumber(0)));
    editor::PageThumbnails::Refresh refresh = thumbnails_.refresh(doc, active);
    std::vector<Value> queue;
    for (std::size_t index : refresh.queue)
      queue.push_back(Value::object(
          {{"index", static_cast<double>(index)}, {"id", doc["pages"][index]["id"]}}));
    return model::toJson(Value::object(
        {{"dropped", stringList(refresh.dropped)}, {"queue", Value::array(std::move(queue))}}));
  }

  // The thumbnail of the page was drawn from the current version.
  void thumbnailRendered(double pageIndex) {
    if (editor_ && pageIndex >= 0)
      thumbnails_.rendered(editor_->doc(), static_cast<std::size_t>(pageIndex));
  }

  // Sets the zoom at which the visible pages fit a window of this many
  // pixels; returns it.
  double fitToWindow(double width, double height) {
    if (!editor_) return 1;
    double zoom = editor::fitZoom(editor_->doc(), editor_->view(), width, height);
    editor_->setView(Value::object({{"zoom", zoom}}));
    return zoom;
  }

  void setView(const std::string& partialJson) {
    if (editor_) editor_->setView(parse(partialJson));
  }
  void setActivePage(double index) {
    if (editor_) editor_->setActivePage(static_cast<long long>(index));
  }
  void setTool(const std::string& id) {
    if (editor_) editor_->setTool(id);
  }
  bool undo() { return editor_ && editor_->undo(); }
  bool redo() { return editor_ && editor_->redo(); }
  void invalidateLayout() {
    if (editor_) editor_->invalidateLayout();
  }
  // Milliseconds the engine took for the layout of the current version
  // (for the start-up figures); computes it when needed.
  double layoutNow() {
    if (!editor_) return 0;
    double start = emscripten_get_now();
    editor_->layoutResult();
    return emscripten_get_now() - start;
  }
  std::string documentLanguages() const {
    if (!editor_) return "[]";
    auto languages = editor::documentLanguages(editor_->doc());
    return model::toJson(stringList({languages.begin(), languages.end()}));
  }

  // {id, kind, text, durationMs}
  std::string notify(const std::string& text, const std::string& kind, double durationMs) {
    std::optional<int> duration;
    if (durationMs > 0) duration = static_cast<int>(durationMs);
    editor::Notification notice = state_.notify(text, editor::parseNoticeKind(kind), duration);
    return noticeJson(notice);
  }

  void dismissNotification(double id) { state_.dismiss(static_cast<std::int64_t>(id)); }

  // The notices shown since the last call, each with its duration.
  std::string takeNotifications() {
    std::vector<Value> list;
    for (const editor::Notification& notice : state_.takeShown())
      list.push_back(model::parseJson(noticeJson(notice)));
    return model::toJson(Value::array(std::move(list)));
  }

  void updateAppState(const std::string& partialJson) { state_.update(parse(partialJson)); }
  std::string appState() const { return model::toJson(state_.record()); }
  bool refusedWhileBusy() { return state_.refusedWhileBusy(); }

  // Import File… and dropped files: places the file through its importer
  // at {x, y} (page points) when given. False when nothing was placed.
  bool placeFile(const std::string& name, const std::string& mimeType, val bytes,
                 const std::string& pointJson) {
    if (!editor_) return false;
    std::vector<std::uint8_t> data = bytesOf(bytes);
    Value point = parse(pointJson);
    std::optional<model::Point> at;
    if (point["x"].isNumber() && point["y"].isNumber())
      at = model::Point{point["x"].asNumber(), point["y"].asNumber()};
    return editor::placeFile(*editor_, state_, name, data, mimeType, at);
  }

  // A publication (".bdtp") or a file a document importer claims: dropping
  // it opens it instead of placing it.
  bool isPublicationFile(const std::string& name, const std::string& mimeType) const {
    return model::hasContainerExtension(name) ||
           (editor_ && editor_->extensions().documentImporterFor(name, mimeType));
  }

  std::string openFilters() const {
    return editor_ ? model::toJson(editor::openFilters(*editor_)) : "[]";
  }
  std::string placeFilters() const {
    return editor_ ? model::toJson(editor::placeFilters(*editor_)) : "[]";
  }

  // The import report of the open publication as text for the clipboard;
  // empty when there is none.
  std::string importReportText() const {
    const Value& report = state_.get("importReport");
    if (!editor_ || !report.isObject() || report["docId"] != editor_->doc()["id"]) return "";
    return editor::importReportText(report, editor_->doc()["pages"].size());
  }

  // ---- Document imports. The shell moves the bytes, runs the worker and
  // keeps the time; the run decides how it settles.

  // Whether the import worker serves this document importer.
  bool importServedByWorker(const std::string& importerId) const {
    for (const std::string& id : import::workerImporterIds())
      if (id == importerId) return editor::documentImporterById(id) != nullptr;
    return false;
  }

  // Starts the one import that may run: the busy state shows
  // "Importing “{name}”…" until it is taken.
  bool beginDocumentImport(const std::string& importerId, const std::string& fileName) {
    if (!editor_ || importRun_) return false;
    importRun_ = std::make_unique<import::DocumentImportRun>(fileName);
    importerId_ = importerId;
    importName_ = fileName;
    state_.set("busy", editor::importingText(fileName));
    return true;
  }

  void importWorkerReady() {
    if (importRun_) importRun_->workerReady();
  }

  // The worker's "done" message; a result that cannot be read settles the
  // run as undeliverable. True when this settled the run.
  bool importDone(val transfer) {
    if (!importRun_) return false;
    import::DocumentImportResult result;
    try {
      result = resultFromTransfer(transfer);
    } catch (const std::exception&) {
      return importRun_->undeliverable();
    }
    return importRun_->done(std::move(result));
  }

  bool importFailed(const std::string& name, const std::string& message, const std::string& kind) {
    return importRun_ && importRun_->failed({name, message, kind});
  }
  bool importTimedOut() { return importRun_ && importRun_->timedOut(); }
  bool cancelImport() { return importRun_ && importRun_->cancel(); }
  bool importUndeliverable() { return importRun_ && importRun_->undeliverable(); }

  // A worker error event: "main" when the worker never became ready and the
  // import must run on this thread, else "settled".
  std::string importWorkerFailed(const std::string& message) {
    if (!importRun_) return "settled";
    return importRun_->workerFailed(message) ==
                   import::DocumentImportRun::WorkerFailure::RunOnMainThread
               ? "main"
               : "settled";
  }

  // Opens the file on this thread unless the run has settled meanwhile
  // (cancelled or timed out), in which case nothing runs.
  bool importOnMainThread(val bytes) {
    if (!importRun_ || importRun_->state() != import::DocumentImportRun::State::Pending)
      return false;
    const import::DocumentImporter* importer = editor::documentImporterById(importerId_);
    if (!importer) {
      return importRun_->failed({std::string(import::GENERIC_ERROR),
                                 editor::t("toast.noImporter", {{"name", importName_}}),
                                 {}});
    }
    std::vector<std::uint8_t> data = bytesOf(bytes);
    try {
      return importRun_->done(import::runDocumentImportNow(*importer, data, importName_));
    } catch (const import::DocumentImportError& error) {
      return importRun_->failed({error.name(), error.what(), error.kind()});
    } catch (...) {
      // Whatever else escapes still settles the run, instead of leaving it
      // to the time limit.
      return importRun_->failed(
          {std::string(import::GENERIC_ERROR), editor::t("toast.importStopped"), {}});
    }
  }

  // "pending", "resolved" or "rejected".
  std::string importState() const {
    if (!importRun_) return "none";
    switch (importRun_->state()) {
      case import::DocumentImportRun::State::Pending:
        return "pending";
      case import::DocumentImportRun::State::Resolved:
        return "resolved";
      case import::DocumentImportRun::State::Rejected:
        return "rejected";
    }
    return "none";
  }

  // After the run settled: a failure is shown and ends the import
  // ({ok: false}); a result has its embedded fonts registered and waits,
  // under "Laying out “{name}”…", for the font check and
  // completeDocumentImport ({ok: true}).
  std::string takeDocumentImport() {
    if (!importRun_ || importRun_->state() == import::DocumentImportRun::State::Pending)
      return model::toJson(Value::object({{"ok", false}}));
    std::unique_ptr<import::DocumentImportRun> run = std::move(importRun_);
    try {
      pendingImport_ = std::make_unique<import::DocumentImportResult>(run->take());
    } catch (const import::DocumentImportError& error) {
      std::string message = editor::documentImportFailure(error, importName_);
      state_.set("busy", nullptr);
      state_.notify(message, editor::NoticeKind::Error);
      return model::toJson(Value::object({{"ok", false}, {"error", message}}));
    }
    if (fonts_) editor::registerDocumentFonts(*fonts_, pendingImport_->doc, pendingImport_->assets);
    state_.set("busy", editor::layingOutText(importName_));
    return model::toJson(Value::object({{"ok", true}}));
  }

  void completeDocumentImport() {
    if (!editor_ || !pendingImport_) {
      state_.set("busy", nullptr);
      return;
    }
    std::unique_ptr<import::DocumentImportResult> result = std::move(pendingImport_);
    try {
      editor::completeDocumentImport(*editor_, state_, fonts_.get(), std::move(*result),
                                     importName_);
    } catch (const std::exception& error) {
      state_.set("busy", nullptr);
      state_.notify(editor::t("toast.openFailed", {{"name", importName_}, {"error", error.what()}}),
                    editor::NoticeKind::Error);
    }
  }

  // ---- The font check. `target` is "import" for the publication of a
  // running import, else the current one.

  // The installed font files ([{family, path}]) to read in this round
  // ("named" or "substitutes"), as a JSON list of paths.
  std::string systemFontsToLoad(const std::string& round, const std::string& installedJson,
                                const std::string& target) const {
    if (!fonts_ || !editor_) return "[]";
    const Value& doc = target == "import" && pendingImport_ ? pendingImport_->doc : editor_->doc();
    std::vector<std::string> paths =
        editor::systemFontsToLoad(doc, *fonts_, parse(installedJson), loadedSystemFonts_,
                                  round == "substitutes" ? editor::FontCheckRound::Substitutes
                                                         : editor::FontCheckRound::Named);
    return model::toJson(stringList(paths));
  }

  // Registers an installed font file read for the font check; the path
  // counts as loaded even when the file is refused, so it is not read again.
  std::string registerSystemFontFile(const std::string& path, val bytes) {
    if (std::find(loadedSystemFonts_.begin(), loadedSystemFonts_.end(), path) ==
        loadedSystemFonts_.end())
      loadedSystemFonts_.push_back(path);
    if (!fonts_) return model::toJson(Value::object({{"error", "no font registry"}}));
    try {
      auto faces = fonts_->registerFont(bytesOf(bytes), typeset::FaceSource::System);
      return model::toJson(Value::object({{"faces", static_cast<double>(faces.size())}}));
    } catch (const std::exception& error) {
      std::clog << "[brisle] system font " << path << " failed to register: " << error.what()
                << "\n";
      return errorJson(error);
    }
  }

  // The end of the font check of the current publication: the layout is
  // made again when fonts were loaded, and the substitutions are reported.
  void finishFontCheck(bool loaded) {
    if (!editor_ || !fonts_) return;
    if (loaded) editor_->invalidateLayout();
    editor::reportFontSubstitutions(state_, editor_->doc(),
                                    editor::drawnFontSubstitutions(editor_->doc(), *fonts_));
  }

 private:
  // What painting keeps between buffers: the glyph outlines and their
  // numbers, the pictures filed for the replayer, and the page scenes of
  // the version last drawn.
  struct PaintState {
    explicit PaintState(const typeset::HbFontRegistry* fonts)
        : glyphs(fonts ? std::make_unique<render::GlyphCache>(*fonts) : nullptr),
          images([this](std::span<const std::uint8_t> bytes, std::string_view mime) {
            return render::fileBufferPicture(pictures, bytes, mime);
          }) {}
    std::unique_ptr<render::GlyphCache> glyphs;
    render::CommandBufferGlyphs glyphNumbers;
    render::CommandBufferPictures pictures;
    std::size_t picturesSent = 0;
    render::ImageCache images;
    render::SceneCache scenes;
    editor::LayoutResult layout;
  };

  static Value visiblePageList(const Value& doc, const Value& view) {
    std::vector<Value> list;
    for (std::size_t index : editor::visiblePages(doc, view))
      list.push_back(static_cast<double>(index));
    return Value::array(std::move(list));
  }

  static std::string noticeJson(const editor::Notification& notice) {
    return model::toJson(Value::object({{"id", static_cast<double>(notice.id)},
                                        {"kind", editor::noticeKindName(notice.kind)},
                                        {"text", notice.text},
                                        {"durationMs", notice.durationMs}}));
  }

  void loadImportPlugin() {
    editor::Plugin plugin = editor::editorImportPlugin(state_);
    try {
      editor_->extensions().loadPlugin(plugin);
      importPluginLoaded_ = true;
    } catch (const std::exception& error) {
      std::cerr << "[brisle] plug-in " << plugin.id << " failed to activate: " << error.what()
                << "\n";
    }
  }

  void changed() {
    // Copy: a listener may subscribe another.
    std::vector<val> listeners = listeners_;
    for (val& listener : listeners)
      listener();
  }

  std::unique_ptr<typeset::HbFontRegistry> fonts_;
  std::map<std::string, typeset::FontBytes> fetchedFonts_;
  std::map<std::string, std::string> fontFailures_;
  std::unique_ptr<editor::Editor> editor_;
  std::unique_ptr<PaintState> paint_;
  std::set<std::string> preparedLanguages_;
  editor::PageThumbnails thumbnails_;
  editor::ApplicationState state_;
  std::vector<val> listeners_;
  std::map<std::string, editor::Unregister> unregister_;
  std::unique_ptr<BrowserTextServices> textServices_;
  std::shared_ptr<BrowserHyphenationLoader> hyphenation_;
  std::unique_ptr<import::DocumentImportRun> importRun_;
  std::unique_ptr<import::DocumentImportResult> pendingImport_;
  std::string importerId_;
  std::string importName_;
  std::vector<std::string> loadedSystemFonts_;
  bool importPluginLoaded_ = false;
};

EMSCRIPTEN_BINDINGS(brisle_core) {
  emscripten::class_<EditorCore>("EditorCore")
      .constructor<>()
      .function("setTextBridge", &EditorCore::setTextBridge)
      .function("setHyphenationFetcher", &EditorCore::setHyphenationFetcher)
      .function("deliverHyphenation", &EditorCore::deliverHyphenation)
      .function("loadHyphenation", &EditorCore::loadHyphenation)
      .function("prepareLanguages", &EditorCore::prepareLanguages)
      .function("startTypesetting", &EditorCore::startTypesetting)
      .function("hasFonts", &EditorCore::hasFonts)
      .function("importPluginLoaded", &EditorCore::importPluginLoaded)
      .function("bundledFonts", &EditorCore::bundledFonts)
      .function("addFontFile", &EditorCore::addFontFile)
      .function("noteFontFailure", &EditorCore::noteFontFailure)
      .function("registerBundledFonts", &EditorCore::registerBundledFonts)
      .function("registerSystemFont", &EditorCore::registerSystemFont)
      .function("createEditor", &EditorCore::createEditor)
      .function("exportWith", &EditorCore::exportWith)
      .function("subscribe", &EditorCore::subscribe)
      .function("state", &EditorCore::state)
      .function("documentJson", &EditorCore::documentJson)
      .function("registerCommand", &EditorCore::registerCommand)
      .function("unregisterCommand", &EditorCore::unregisterCommand)
      .function("execute", &EditorCore::execute)
      .function("openFile", &EditorCore::openFile)
      .function("prepareSave", &EditorCore::prepareSave)
      .function("completeSave", &EditorCore::completeSave)
      .function("failSave", &EditorCore::failSave)
      .function("writeDocument", &EditorCore::writeDocument)
      .function("newDocument", &EditorCore::newDocument)
      .function("createPublicationFile", &EditorCore::createPublicationFile)
      .function("inspectFile", &EditorCore::inspectFile)
      .function("pageCommands", &EditorCore::pageCommands)
      .function("thumbnailCommands", &EditorCore::thumbnailCommands)
      .function("resetPaintCaches", &EditorCore::resetPaintCaches)
      .function("refreshThumbnails", &EditorCore::refreshThumbnails)
      .function("thumbnailRendered", &EditorCore::thumbnailRendered)
      .function("fitToWindow", &EditorCore::fitToWindow)
      .function("layoutNow", &EditorCore::layoutNow)
      .function("setView", &EditorCore::setView)
      .function("setActivePage", &EditorCore::setActivePage)
      .function("setTool", &EditorCore::setTool)
      .function("undo", &EditorCore::undo)
      .function("redo", &EditorCore::redo)
      .function("invalidateLayout", &EditorCore::invalidateLayout)
      .function("documentLanguages", &EditorCore::documentLanguages)
      .function("notify", &EditorCore::notify)
      .function("dismissNotification", &EditorCore::dismissNotification)
      .function("takeNotifications", &EditorCore::takeNotifications)
      .function("updateAppState", &EditorCore::updateAppState)
      .function("appState", &EditorCore::appState)
      .function("refusedWhileBusy", &EditorCore::refusedWhileBusy)
      .function("placeFile", &EditorCore::placeFile)
      .function("isPublicationFile", &EditorCore::isPublicationFile)
      .function("importReportText", &EditorCore::importReportText)
      .function("openFilters", &EditorCore::openFilters)
      .function("placeFilters", &EditorCore::placeFilters)
      .function("importServedByWorker", &EditorCore::importServedByWorker)
      .function("beginDocumentImport", &EditorCore::beginDocumentImport)
      .function("importWorkerReady", &EditorCore::importWorkerReady)
      .function("importDone", &EditorCore::importDone)
      .function("importFailed", &EditorCore::importFailed)
      .function("importTimedOut", &EditorCore::importTimedOut)
      .function("cancelImport", &EditorCore::cancelImport)
      .function("importUndeliverable", &EditorCore::importUndeliverable)
      .function("importWorkerFailed", &EditorCore::importWorkerFailed)
      .function("importOnMainThread", &EditorCore::importOnMainThread)
      .function("importState", &EditorCore::importState)
      .function("takeDocumentImport", &EditorCore::takeDocumentImport)
      .function("completeDocumentImport", &EditorCore::completeDocumentImport)
      .function("systemFontsToLoad", &EditorCore::systemFontsToLoad)
      .function("registerSystemFontFile", &EditorCore::registerSystemFontFile)
      .function("finishFontCheck", &EditorCore::finishFontCheck);
}

}  // namespace brisle::web
