#pragma once

// Typing on the page: the canvas half of text editing. While a text frame
// or a table cell is edited, a hidden text input of the shell sits at the
// caret and hands every key, input and composition event to the
// controller, which passes them here (TextEditingHooks); this module turns
// them into the editor's text operations, draws the caret, the selection
// and the composition underline, places the hidden input so that an input
// method opens its candidates at the caret, and keeps the caret in view.
//
// Text is shown in text containers: the frames of a story's chain, or the
// cell of a table whose text is the story. Every geometric question (where
// the caret is, what a click hits, what a selection covers) is asked of a
// container in its own frame space and mapped to the page with its matrix
// and to the screen with the placement's page matrix.
//
// A composition shows its text through the editor's preview, which records
// nothing; only the committed text becomes one ordinary "Typing" edit. A
// composition whose publication changed underneath (an undo, say) is
// abandoned without inserting anything.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/canvas/canvas_event.h"
#include "brisle/model/geometry.h"
#include "brisle/model/text.h"
#include "brisle/model/value.h"
#include "brisle/typeset/geometry/text_geometry.h"
#include "brisle/typeset/layout/document_layout.h"

namespace brisle::canvas {

class CanvasController;

// What linking asks of the surroundings: a refusal's message shown as a
// warning, and the user's yes or no before a frame with text joins.
struct LinkCallbacks {
  std::function<void(const std::string& message)> onLinkRefused;
  std::function<bool(const std::string& sourceId, const std::string& targetId)> onConfirmLink;
};

inline constexpr double CARET_BLINK_MS = 530;
// The caret stays this far inside the view when it is scrolled into it.
inline constexpr double CARET_VIEW_MARGIN_PX = 30;

// One place where a story's text is shown.
struct TextContainer {
  std::string itemId;    // the frame, or the table of a cell
  std::string frameKey;  // the layout's key of the frame or cell
  const typeset::FrameLayout* frame = nullptr;
  model::Matrix toPage;             // frame (or cell) space to page space
  long pageIndex = -1;              // -1 on a master
  std::size_t index = 0;            // in the chain
  std::optional<model::Rect> cell;  // the cell's area in its own space
};

// The frames of the story's chain that exist (a master frame's copy laid
// out for `pageId` preferred), or the cell that holds a table's story.
std::vector<TextContainer> storyContainers(const model::Value& doc,
                                           const typeset::DocumentLayout& layout,
                                           std::string_view storyId, std::string_view pageId);

struct CaretGeometry {
  std::size_t container = 0;  // index into the containers
  double x = 0;
  double top = 0;
  double height = 0;
  typeset::Direction direction = typeset::Direction::Ltr;
};

// The caret of a position in the containers' frame space; a frame without
// lines shows it at its first column's top-left at the paragraph's font
// size × 1.2.
std::optional<CaretGeometry> caretGeometry(const std::vector<TextContainer>& containers,
                                           const typeset::DocumentLayout& layout,
                                           const model::Value& doc, std::string_view storyId,
                                           model::TextPosition position);

// The container nearest a page point (distance 0 inside its columns or its
// cell) and the position there; nothing without containers.
struct TextHit {
  std::size_t container = 0;
  model::TextPosition position;
};
std::optional<TextHit> hitTestContainers(const std::vector<TextContainer>& containers,
                                         const model::Value& doc, model::Point pagePoint);

// The caret's top and bottom on screen.
struct ScreenLine {
  model::Point top;
  model::Point bottom;
  typeset::Direction direction = typeset::Direction::Ltr;
};

// Where the shell puts the hidden text input, in whole CSS pixels.
struct InputPlacement {
  double left = 0;
  double top = 0;
  double height = 16;
  double fontSize = 13;
};

// What the key table does with a key while text is edited; Apple systems
// use Alt for words and Meta for commands, others Ctrl for both.
enum class KeyPlatform : unsigned char { Other, Apple };

class TextCanvas {
 public:
  explicit TextCanvas(CanvasController& canvas);
  CanvasController& controller() const { return canvas_; }

  // Keys, input and composition events while text is edited; true when
  // handled (the shell then stops the default action).
  bool handleEvent(const CanvasEvent& event);
  // A press while text is edited; true when it stayed in the text.
  bool pointerDown(const CanvasEvent& event);
  void beginEditAt(const std::string& frameId, std::optional<model::Point> pagePoint);

  void setPlatform(KeyPlatform platform) { platform_ = platform; }
  // How refused links are reported and links to a frame with text
  // confirmed; without them a refusal is silent and such a link is not made.
  void setLinkCallbacks(LinkCallbacks callbacks) { links_ = std::move(callbacks); }
  const LinkCallbacks& linkCallbacks() const { return links_; }
  // The turn of the event loop ended: text just committed by a composition
  // no longer counts as its echo.
  void endOfTurn() { justComposed_.reset(); }

  // The caret blinks from the last handled key, on the event clock. `tick`
  // tells the time between events and is true when the caret turned on or
  // off (the overlay then needs a repaint).
  bool caretVisible() const;
  bool tick(double nowMs);
  void restartBlink(double nowMs) { blinkStart_ = now_ = nowMs; }

  bool isComposing() const { return composition_.has_value(); }

  // What the placements on screen show of the edited story: its containers
  // there, and a layout of just their frames for the geometry queries. It
  // needs only the layout of the pages on screen, so typing on page 100
  // never waits for the pages after it.
  struct ShownText {
    std::vector<TextContainer> containers;
    typeset::DocumentLayout layout;
  };
  ShownText shownText() const;
  std::optional<ScreenLine> caretScreenLine() const;
  std::optional<InputPlacement> inputPlacement() const;
  // Scrolls the view so that the caret is inside it with a margin.
  void scrollCaretIntoView();
  // Frame space of the container to screen, when a placement shows it.
  std::optional<model::Matrix> screenMatrix(const TextContainer& container) const;

 private:
  struct Composition {
    model::Value base;  // the publication when it began
    std::string storyId;
    model::TextPosition at;
    std::string text;
    model::Value previewDoc;  // what the last preview showed
  };

  bool handleKey(const CanvasEvent& event);
  bool moveToCell(int step);
  void textInput(const CanvasEvent& event);
  void compositionStart();
  void compositionUpdate(const std::string& data);
  void compositionEnd(const std::string& data);
  void afterCaretChange();
  // The caret position, after the composed text while composing.
  std::optional<model::TextPosition> caretPosition() const;
  CanvasController& canvas_;
  KeyPlatform platform_ = KeyPlatform::Other;
  LinkCallbacks links_;
  std::optional<Composition> composition_;
  std::optional<std::string> justComposed_;
  double blinkStart_ = 0;
  double now_ = 0;

  friend class TextOverlay;
};

// Installs text editing into the controller: its hooks and the text-state
// overlay. The object lives as long as the controller.
TextCanvas& installTextEditing(CanvasController& canvas);
// The installed text editing of a controller, or null.
TextCanvas* textCanvasOf(const CanvasController& canvas);

}  // namespace brisle::canvas
