// The bindings of the interactive canvas: one CanvasView per canvas element
// of the shell. The shell hands over plain event records and gets back
// what to show: the cursor, whether the page layer must be painted again,
// the overlay's drawing list, and the page layer as a command buffer for
// its replayer. Everything the canvas decides happens in the controller.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <memory>
#include <string>
#include <vector>

#include "brisle/canvas/canvas_controller.h"
#include "brisle/canvas/page_layer.h"
#include "brisle/editor/editor.h"
#include "brisle/model/json.h"
#include "brisle/render/command_buffer_surface.h"
#include "brisle/render/overlays.h"
#include "brisle/render/paint_caches.h"
#include "core_context.h"
#include "import_transfer.h"

namespace brisle::web {

namespace {

using emscripten::val;
using model::Value;

canvas::EventKind eventKind(const std::string& name) {
  using canvas::EventKind;
  static const std::pair<const char*, EventKind> KINDS[] = {
      {"pointerdown", EventKind::PointerDown},
      {"pointermove", EventKind::PointerMove},
      {"pointerup", EventKind::PointerUp},
      {"pointercancel", EventKind::PointerCancel},
      {"wheel", EventKind::Wheel},
      {"pinchstart", EventKind::PinchStart},
      {"pinchchange", EventKind::PinchChange},
      {"keydown", EventKind::KeyDown},
      {"keyup", EventKind::KeyUp},
      {"blur", EventKind::Blur},
      {"compositionstart", EventKind::CompositionStart},
      {"compositionupdate", EventKind::CompositionUpdate},
      {"compositionend", EventKind::CompositionEnd},
      {"input", EventKind::TextInput},
      {"frame", EventKind::Frame},
  };
  for (const auto& [text, kind] : KINDS)
    if (name == text) return kind;
  // An unknown or missing kind is handled as a pointer move.
  return EventKind::PointerMove;
}

double number(const val& record, const char* key) {
  val v = record[key];
  // A key missing from the record reads as undefined, which is not a number, and so becomes 0.
  return v.isNumber() ? v.as<double>() : 0;
}

bool flag(const val& record, const char* key) {
  // Only the boolean true counts; a truthy value such as 1 reads as false.
  return record[key].isTrue();
}

std::string text(const val& record, const char* key) {
  val v = record[key];
  return v.isString() ? v.as<std::string>() : std::string();
}

canvas::CanvasEvent eventFrom(const val& record) {
  canvas::CanvasEvent event;
  event.kind = eventKind(text(record, "kind"));
  event.screen = {number(record, "x"), number(record, "y")};
  event.button = static_cast<int>(number(record, "button"));
  event.buttons = static_cast<int>(number(record, "buttons"));
  event.modifiers = {flag(record, "shift"), flag(record, "alt"), flag(record, "ctrl"),
                     flag(record, "meta")};
  event.deltaX = number(record, "deltaX");
  event.deltaY = number(record, "deltaY");
  // The clamp keeps the cast within the three wheel modes 0, 1 and 2, so a 5 becomes 2 and a -1
  // becomes 0.
  event.deltaMode = static_cast<canvas::WheelDeltaMode>(
      std::clamp(static_cast<int>(number(record, "deltaMode")), 0, 2));
  // A missing scale must be 1, the factor that changes nothing, where number alone would give 0.
  event.scale = record["scale"].isNumber() ? number(record, "scale") : 1;
  event.key = text(record, "key");
  event.code = text(record, "code");
  event.repeat = flag(record, "repeat");
  event.text = text(record, "text");
  event.timeMs = number(record, "time");
  return event;
}

}  // namespace

// One canvas element's link to the editor that was current when the view was made. The shell sends
// events or calls sync, reads pageDirty from the answer, and fetches the page layer and the
// overlay with separate calls. The view keeps glyph numbers, pictures and caches between paints,
// so it has to live as long as the replayer that received them.
class CanvasView {
 public:
  CanvasView() {
    CoreContext& context = coreContext();
    // Without an editor the view stays unready for good; the shell has to create a new one once an
    // editor exists.
    if (!context.editor) return;
    editor_ = context.editor;
    fonts_ = context.fonts;
    controller_ = std::make_unique<canvas::CanvasController>(*editor_);
    // The fonts can be missing; the page layer then gets null for both the fonts and the glyph
    // cache.
    if (fonts_) glyphs_ = std::make_unique<render::GlyphCache>(*fonts_);
  }

  // Compares pointers only. Once the context holds another editor or none, the view's public calls
  // stop reaching the controller and give empty answers.
  bool ready() const { return controller_ != nullptr && coreContext().editor == editor_; }

  void measure(double width, double height, double dpr) {
    if (ready()) controller_->measure(width, height, dpr);
  }

  // Handles the event; answers {cursor, pageDirty}.
  val event(val record) {
    val out = val::object();
    // An unready view answers an empty object, so cursor and pageDirty are undefined on the
    // JavaScript side.
    if (!ready()) return out;
    controller_->handleEvent(eventFrom(record));
    return status();
  }

  // After a change elsewhere (another page, a command, undo).
  val sync() {
    if (!ready()) return val::object();
    controller_->sync();
    return status();
  }

  // The page layer at device pixels: {width, height, commands, pictures}.
  val pageLayer() {
    if (!ready()) return val::null();
    const canvas::Viewport& vp = controller_->viewport();
    double dpr = controller_->devicePixelRatio();
    // The member keeps hold of the layout whose raw pointer goes into the resources below, until
    // the next call replaces it.
    layout_ = activeLayout();
    // The surface is new for each paint, but it numbers glyphs and pictures through the view's
    // members, so the numbers carry on from one paint to the next.
    render::CommandBufferSurface surface(glyphNumbers_, pictures_);
    canvas::PageLayerResources resources{fonts_, glyphs_.get(), &images_, &scenes_, layout_.get()};
    canvas::paintPageLayer(surface, *controller_, resources);
    val out = val::object();
    // Rounds to whole device pixels, so 333 CSS pixels at a ratio of 1.5 give 499.5 and then 500.
    // The minimum of 1 keeps a canvas without a size from getting a zero dimension.
    out.set("width", std::max(1.0, std::round(vp.width * dpr)));
    out.set("height", std::max(1.0, std::round(vp.height * dpr)));
    out.set("commands", toFloat64Array(surface.commands()));
    val pictures = val::array();
    const auto& filed = pictures_.pictures();
    // Each picture is sent once, under its index as its number. If the first paint files three, it
    // sends 0 to 2, and a later paint that adds one sends only 3. The receiver must therefore keep
    // what it got.
    for (; picturesSent_ < filed.size(); ++picturesSent_) {
      val picture = val::object();
      picture.set("number", static_cast<double>(picturesSent_));
      picture.set("mime", filed[picturesSent_].mime);
      const auto& bytes = filed[picturesSent_].bytes;
      picture.set("bytes", toUint8Array(bytes));
      pictures.call<void>("push", picture);
      // Comes last because bytes refers to the filed entry, which has to stay intact until the
      // array has been made from it.
      pictures_.release(static_cast<std::uint32_t>(picturesSent_));
    }
    out.set("pictures", pictures);
    out.set("paints", static_cast<double>(controller_->pageLayerPaints()));
    return out;
  }

  // The overlay in CSS pixels: {commands, strings}.
  val overlay() {
    val out = val::object();
    if (!ready()) return out;
    controller_->drawOverlay(overlay_);
    out.set("commands", toFloat64Array(overlay_.commands()));
    val strings = val::array();
    for (const std::string& s : overlay_.strings())
      strings.call<void>("push", s);
    out.set("strings", strings);
    return out;
  }

  // {zoom, scrollX, scrollY, width, height, inset, origin: screen of the
  // active page's origin}: what tests and the status bar read.
  std::string viewport() const {
    // The answer is JSON text, so an unready view gives the text null, which parses to a null
    // value.
    if (!ready()) return "null";
    const canvas::Viewport& vp = controller_->viewport();
    model::Point origin = controller_->toScreen({0, 0});
    return model::toJson(
        Value::object({{"zoom", vp.zoom},
                       {"scrollX", vp.scrollX},
                       {"scrollY", vp.scrollY},
                       {"width", vp.width},
                       {"height", vp.height},
                       {"inset", vp.inset},
                       {"originX", origin.x},
                       {"originY", origin.y},
                       {"pageLayerPaints", static_cast<double>(controller_->pageLayerPaints())}}));
  }

 private:
  // What the active page (and its spread partner) is painted from.
  editor::LayoutResult activeLayout() const {
    const Value& view = editor_->view();
    // A missing page reads as 0 and a negative one is raised to 0 before the cast, since
    // converting a negative double to an unsigned type is undefined.
    auto active = static_cast<std::size_t>(std::max(0.0, view["activePage"].asNumber(0)));
    return editor_->pageLayout(active);
  }

  // Uses the controller without a check, so callers must have tested ready first.
  val status() const {
    val out = val::object();
    out.set("cursor", controller_->cursor());
    out.set("pageDirty", controller_->pageLayerDirty());
    out.set("autoscroll", controller_->autoscrolling());
    return out;
  }

  // Neither the editor nor the fonts belong to the view; both come from the core context.
  editor::Editor* editor_ = nullptr;
  const typeset::HbFontRegistry* fonts_ = nullptr;
  std::unique_ptr<canvas::CanvasController> controller_;
  std::unique_ptr<render::GlyphCache> glyphs_;
  render::CommandBufferGlyphs glyphNumbers_;
  render::CommandBufferPictures pictures_;
  std::size_t picturesSent_ = 0;
  // The callback captures this, so the view must not move in memory. It files into pictures_,
  // which is declared earlier and so is destroyed after the cache.
  render::ImageCache images_{[this](std::span<const std::uint8_t> bytes, std::string_view mime) {
    return render::fileBufferPicture(pictures_, bytes, mime);
  }};
  render::SceneCache scenes_;
  editor::LayoutResult layout_;
  render::OverlayList overlay_;
};

// The view commands on the window's canvas, for the toolbar and commands.
void canvasFit(const std::string& mode) {
  // Any mode other than "width" fits the whole page, and without an editor nothing happens.
  if (editor::Editor* editor = coreContext().editor)
    mode == "width" ? canvas::fitWidth(*editor) : canvas::fitPage(*editor);
}

void canvasZoomTo(double zoom) {
  if (editor::Editor* editor = coreContext().editor) canvas::zoomTo(*editor, zoom);
}

// The point of the active page under a position of the canvas host (CSS
// pixels), or null outside that page: where a dropped file is placed.
val canvasPagePoint(double x, double y) {
  editor::Editor* editor = coreContext().editor;
  // Editor, controller and placement can each be absent; the chain passes the null along, so one
  // test after it covers all three.
  canvas::CanvasController* controller = editor ? canvas::getCanvasController(*editor) : nullptr;
  const canvas::Placement* placement = controller ? controller->activePlacement() : nullptr;
  if (!placement) return val::null();
  model::Point page = controller->toPage(*placement, {x, y});
  // The edges belong to the page: a point at exactly x = width is still accepted.
  if (page.x < 0 || page.y < 0 || page.x > placement->width || page.y > placement->height)
    return val::null();
  val out = val::object();
  out.set("x", page.x);
  out.set("y", page.y);
  return out;
}

// The strings are the names JavaScript calls, so renaming one breaks the shell. A CanvasView made
// there lives on the C++ heap until the shell calls delete() on it.
EMSCRIPTEN_BINDINGS(brisle_canvas) {
  emscripten::function("canvasPagePoint", &canvasPagePoint);
  emscripten::function("canvasFit", &canvasFit);
  emscripten::function("canvasZoomTo", &canvasZoomTo);
  emscripten::class_<CanvasView>("CanvasView")
      .constructor<>()
      .function("ready", &CanvasView::ready)
      .function("measure", &CanvasView::measure)
      .function("event", &CanvasView::event)
      .function("sync", &CanvasView::sync)
      .function("pageLayer", &CanvasView::pageLayer)
      .function("overlay", &CanvasView::overlay)
      .function("viewport", &CanvasView::viewport);
}

}  // namespace brisle::web
