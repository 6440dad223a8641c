#pragma once

// The CanvasController turns input on the canvas into view changes and
// edits, and says what to draw. It is the one owner of the canvas's live
// state: the viewport, where pages are placed, the running gesture, the
// pointer, hover, snap lines, the zero point.
//
// How it is put together:
//
//  * Input arrives as CanvasEvent records (canvas_event.h). The controller
//    handles what every tool shares itself — the wheel and pinch, panning,
//    the rulers and guides, activating another page, handles of the
//    selection, arrow-key nudging — and hands a press to the active Tool
//    from its registry (tool.h). A tool starts a Gesture; the gesture gets
//    the moves and the release until it ends.
//  * Text editing is another module's business. It plugs into the
//    controller through TextEditingHooks: it sees presses and keys first
//    while a text selection exists, and is asked to start editing on a
//    double-click into a text frame or after a text box was drawn.
//  * The publication changes only through the editor: previews while a
//    gesture shows its effect (resize, rotate), one named transaction when
//    it ends. A move is shown by painting overrides and needs no preview.
//  * Output is two layers. The page layer (paintPageLayer) is repainted
//    only when its inputs changed — publication, layout, zoom, scroll, size,
//    device pixel ratio, the move offset; `pageLayerDirty` says so. The
//    overlay (drawOverlay) is cheap and rebuilt on every frame from the
//    registered OverlayDrawers, in layer order.
//
// Screen coordinates are CSS pixels of the canvas host; page coordinates
// are points of a placement's page.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brisle/canvas/canvas_event.h"
#include "brisle/canvas/handles.h"
#include "brisle/canvas/hit_testing.h"
#include "brisle/canvas/snapping.h"
#include "brisle/canvas/tool.h"
#include "brisle/canvas/viewport.h"
#include "brisle/model/value.h"

namespace brisle::editor {
class Editor;
}  // namespace brisle::editor

namespace brisle::render {
class OverlayList;
}  // namespace brisle::render

namespace brisle::canvas {

struct NudgeSteps {
  double fine = 0.1;
  double normal = 1;
  double coarse = 10;
};
inline constexpr NudgeSteps DEFAULT_NUDGE{};
inline constexpr double AUTOSCROLL_EDGE = 24;  // px
inline constexpr double AUTOSCROLL_RATE = 0.4;

struct CanvasOptions {
  NudgeSteps nudgeSteps = DEFAULT_NUDGE;
  std::optional<double> snapTolerance;  // px; default: the view's, else 6
  std::string anchor = "tl";            // reference point of position read-outs
};

// The order in which overlay drawers paint; a drawer registered by another
// module picks the slot its drawing belongs to.
enum class OverlayLayer : int {
  PageAids = 100,   // margins, columns, baseline grid, layout grid, frame edges
  Guides = 200,     // ruler guides
  TextState = 300,  // caret, text selection, composition
  Spine = 400,
  Hover = 500,
  Selection = 600,
  Gesture = 700,   // snap lines, marquee, insert preview
  Readouts = 800,  // distances, position read-out, zero-point cross
  Rulers = 900,
};

using OverlayDrawer = std::function<void(const CanvasController&, render::OverlayList&)>;

struct TextEditingHooks {
  // True while text is edited (the controller then leaves presses and keys
  // to the hooks first).
  std::function<bool(const CanvasController&)> isEditing;
  // A press while editing; true when it was handled.
  std::function<bool(CanvasController&, const CanvasEvent&)> pointerDownWhileEditing;
  // A key while editing; true when it was handled.
  std::function<bool(CanvasController&, const CanvasEvent&)> keyWhileEditing;
  // Start editing a text frame at a page point (a double-click), or at the
  // start of its story when there is no point (a text box just drawn).
  std::function<void(CanvasController&, const std::string& frameId,
                     std::optional<model::Point> point)>
      beginTextEdit;
  // Start editing a table cell.
  std::function<void(CanvasController&, const CellHit& cell)> beginCellEdit;
  // A press before the tools see it, editing or not (frame ports, picking a
  // frame to link to); true when it was handled.
  std::function<bool(CanvasController&, const CanvasEvent&)> pointerDownOnPorts;
};

class CanvasController {
 public:
  CanvasController(editor::Editor& editor, CanvasOptions options = {});
  ~CanvasController();
  CanvasController(const CanvasController&) = delete;
  CanvasController& operator=(const CanvasController&) = delete;

  editor::Editor& editor() const noexcept { return editor_; }
  const CanvasOptions& options() const noexcept { return options_; }
  void setOptions(CanvasOptions options) { options_ = std::move(options); }

  // --- Extension ----------------------------------------------------------
  void registerTool(std::string id, std::unique_ptr<Tool> tool);
  Tool* tool(std::string_view id) const;
  void addOverlayDrawer(OverlayLayer layer, OverlayDrawer drawer);
  void setTextEditingHooks(TextEditingHooks hooks) { text_ = std::move(hooks); }
  const TextEditingHooks& textEditingHooks() const noexcept { return text_; }

  // --- Input --------------------------------------------------------------
  void handleEvent(const CanvasEvent& event);
  // The host's size in CSS pixels and its device pixel ratio. The first
  // size above 50 × 50 px fits the page.
  void measure(double width, double height, double devicePixelRatio);

  // --- View ---------------------------------------------------------------
  void fit(FitMode mode);
  // About `screen`, or the centre of the area inside the rulers.
  void zoomTo(double zoom, std::optional<model::Point> screen = std::nullopt);
  void scrollBy(double dx, double dy);
  const Viewport& viewport() const noexcept { return viewport_; }
  double devicePixelRatio() const noexcept { return dpr_; }
  bool initialised() const noexcept { return initialised_; }
  const std::vector<Placement>& placements() const noexcept { return placements_; }
  const Placement* activePlacement() const;
  const Placement* placementAt(model::Point screen) const;
  model::Matrix pageMatrix(const Placement& placement) const;
  // Page points of the active placement ↔ screen.
  model::Point toPage(model::Point screen) const;
  model::Point toScreen(model::Point page) const;
  model::Point toPage(const Placement& placement, model::Point screen) const;
  // Catches up with the publication and the view (page changes, spread
  // mode, zoom set from elsewhere).
  void sync();

  // The zero point of the rulers, in page coordinates.
  model::Point zeroPoint() const noexcept { return zero_; }
  void setZeroPoint(model::Point zero);
  void resetZeroPoint() { setZeroPoint({0, 0}); }

  // --- What the active placement holds ------------------------------------
  // The id of the page, master or master side shown by the placement.
  std::string containerId(const Placement& placement) const;
  // The record holding the placement's items and guides.
  model::Value containerRecord(const Placement& placement) const;
  std::vector<model::Value> selectedItems() const;
  std::vector<std::string> selectedIds() const;
  std::optional<HitResult> hitTest(const Placement& placement, model::Point screen) const;
  // The selection box (none while text is edited or a locked item is
  // selected) and its handles on screen.
  std::optional<SelectionBox> handleBox() const;
  std::vector<Handle> handles() const;
  SnapScope snapScope() const;
  double snapTolerance() const;
  std::vector<SnapTarget> snapTargets(std::span<const std::string> excludedIds) const;

  // --- Gestures -----------------------------------------------------------
  void beginGesture(std::unique_ptr<Gesture> gesture);
  void endGesture();
  Gesture* gesture() const noexcept { return gesture_.get(); }
  GestureKind gestureKind() const;
  model::Point pointer() const noexcept { return pointer_; }
  const CanvasEvent& lastEvent() const noexcept { return lastEvent_; }
  bool isEditingText() const;
  void setSnapLines(std::vector<SnapLine> lines) { snapLines_ = std::move(lines); }
  const std::vector<SnapLine>& snapLines() const noexcept { return snapLines_; }
  // Moves the selected unlocked items by one step as "Nudge".
  bool nudge(double dx, double dy);
  // While a marquee, a move or a text selection holds the pointer within
  // AUTOSCROLL_EDGE px of an edge of the area inside the rulers, each
  // animation frame scrolls by AUTOSCROLL_RATE × how far the pointer is
  // past that line, and the gesture is applied again at the new scroll.
  model::Point autoscrollStep() const;
  bool autoscrolling() const;
  // After a click with the zoom tool and the like.
  void setTool(const std::string& id);

  // --- Output -------------------------------------------------------------
  std::string cursor() const;
  void setCursor(std::string cursor) { cursor_ = std::move(cursor); }
  // Schedules a repaint; `content` also marks the page layer dirty.
  void invalidate(bool content = false);
  // True when the page layer must be painted again (then call paintPageLayer).
  bool pageLayerDirty() const;
  // What the page layer was last painted from.
  struct PageLayerKey {
    const void* doc = nullptr;
    const void* layout = nullptr;
    Viewport viewport;
    double dpr = 1;
    std::vector<Placement> placements;
    std::map<std::string, model::Matrix, std::less<>> overrides;
    std::map<std::string, model::Matrix, std::less<>> duplicates;
    std::uint64_t contentGeneration = 0;
  };
  PageLayerKey pageLayerKey() const;
  void markPageLayerPainted(PageLayerKey key);
  std::uint64_t pageLayerPaints() const noexcept { return pageLayerPaints_; }
  // Builds the overlay from every drawer, in layer order.
  void drawOverlay(render::OverlayList& out) const;
  // Whether something visible changed since the last drawOverlay.
  bool overlayDirty() const noexcept { return overlayDirty_; }
  std::optional<std::string> hoverId() const { return hoverId_; }

 private:
  void applyViewport(Viewport viewport);
  void updatePlacements(bool recentre);
  void followSelection();
  void pointerDown(const CanvasEvent& event);
  void pointerMove(const CanvasEvent& event);
  void keyDown(const CanvasEvent& event);
  void wheel(const CanvasEvent& event);
  bool pressOnRulers(const CanvasEvent& event);
  bool pressOnOtherPlacement(const CanvasEvent& event);
  bool pressOnHandle(const CanvasEvent& event);
  bool pressOnGuide(const CanvasEvent& event);
  struct GuideHit {
    std::size_t index = 0;
    bool vertical = false;
  };
  // The active page's own guide within grabbing distance, the last added
  // first.
  std::optional<GuideHit> guideAt(model::Point screen) const;
  void updateHover(const CanvasEvent& event);
  void registerStandardParts();

  editor::Editor& editor_;
  CanvasOptions options_;
  std::map<std::string, std::unique_ptr<Tool>, std::less<>> tools_;
  std::multimap<int, OverlayDrawer> drawers_;
  TextEditingHooks text_;

  Viewport viewport_;
  double dpr_ = 1;
  bool initialised_ = false;
  std::vector<Placement> placements_;
  std::string masterSide_ = "right";
  std::string viewKey_;
  // What followSelection last looked at.
  model::Value followedDoc_;
  model::Value followedIds_;
  double lastViewZoom_ = 1;

  std::unique_ptr<Gesture> gesture_;
  model::Point pointer_;
  CanvasEvent lastEvent_;
  bool spaceDown_ = false;
  std::optional<std::string> hoverId_;
  std::vector<SnapLine> snapLines_;
  model::Point zero_;
  std::string cursor_ = "default";
  double pinchStartZoom_ = 1;

  struct Click {
    double timeMs = -1e9;
    model::Point screen;
    int count = 0;
  } click_;

  std::uint64_t contentGeneration_ = 0;
  std::optional<PageLayerKey> painted_;
  std::uint64_t pageLayerPaints_ = 0;
  mutable bool overlayDirty_ = true;

 public:
  // How many presses in a row (double-click: 2) the last press made.
  int clickCount() const noexcept { return click_.count; }
};

// --- The editor's canvas --------------------------------------------------
// One controller per editor; commands reach it through these.
CanvasController* getCanvasController(const editor::Editor& editor);
void registerCanvasController(const editor::Editor& editor, CanvasController* controller);
void unregisterCanvasController(const editor::Editor& editor, const CanvasController* controller);
// Through the controller, or by setting the view's zoom when there is none.
void zoomTo(editor::Editor& editor, double zoom);
void fitPage(editor::Editor& editor);
void fitWidth(editor::Editor& editor);
// Nudges the selection by a step of the given kind in a direction
// (dx, dy each −1, 0 or 1).
bool nudgeSelection(editor::Editor& editor, int dx, int dy, std::string_view step = "normal");
model::Point getZeroPoint(const editor::Editor& editor);

}  // namespace brisle::canvas
