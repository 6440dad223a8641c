#pragma once

// The input the canvas understands: one plain record per pointer, wheel,
// pinch, key or composition event. The shell builds it from the DOM event
// and hands it over unchanged; everything after that is C++ and testable
// without a browser. Positions are CSS pixels relative to the canvas host;
// the controller works out the page point itself, because only it knows the
// zoom and scroll the event happened at.

#include <cstdint>
#include <string>

#include "brisle/model/geometry.h"

namespace brisle::canvas {

enum class EventKind : std::uint8_t {
  PointerDown,
  PointerMove,
  PointerUp,
  PointerCancel,  // also lost pointer capture
  Wheel,
  PinchStart,
  PinchChange,
  KeyDown,
  KeyUp,
  Blur,  // the window lost focus
  CompositionStart,
  CompositionUpdate,
  CompositionEnd,
  TextInput,
  // An animation frame, sent while a drag autoscrolls (CanvasController::
  // autoscrolling); the pointer stays where the last event left it.
  Frame,
};

enum class WheelDeltaMode : std::uint8_t { Pixel = 0, Line = 1, Page = 2 };

struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
  bool meta = false;
  bool any() const noexcept { return shift || alt || ctrl || meta; }
};

// DOM button numbers: 0 left, 1 middle, 2 right; `buttons` is the mask of
// pressed buttons (1 left, 2 right, 4 middle).
struct CanvasEvent {
  EventKind kind = EventKind::PointerMove;
  model::Point screen;
  int button = 0;
  int buttons = 0;
  Modifiers modifiers;
  double deltaX = 0;
  double deltaY = 0;
  WheelDeltaMode deltaMode = WheelDeltaMode::Pixel;
  double scale = 1;  // pinch gestures: the scale since the gesture began
  std::string key;
  std::string code;
  bool repeat = false;
  std::string text;  // composition and text input
  // The DOM input event's inputType ("insertText", "insertFromComposition" …).
  std::string inputType;
  double timeMs = 0;
};

}  // namespace brisle::canvas
