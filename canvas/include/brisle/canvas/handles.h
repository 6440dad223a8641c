#pragma once

// The selection box and its handles. A single item (not a group) shows its
// own rotated, flipped box; anything else shows the unrotated union of the
// items' bounds. The box is described by the matrix from its local space
// (0..width × 0..height) onto the page, so resizing and hit testing work the
// same for a rotated frame and for a plain union.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "brisle/model/geometry.h"
#include "brisle/model/value.h"

namespace brisle::canvas {

enum class HandleId : std::uint8_t { NW, N, NE, E, SE, S, SW, W, Rotate, Start, End };

struct Handle {
  HandleId id = HandleId::NW;
  model::Point screen;
};

struct SelectionBox {
  model::Matrix toPage;  // local box → page
  double width = 0;
  double height = 0;
  bool single = false;  // one item that is not a group
  bool line = false;    // one unrotated line shape: end handles only
  model::Value item;    // the single item
};

inline constexpr double HANDLE_HIT_PX = 7;
inline constexpr double ROTATE_HANDLE_PX = 22;
inline constexpr double MIN_SIDE_HANDLE_PX = 24;

bool isLineItem(const model::Value& item);
std::optional<SelectionBox> selectionBox(std::span<const model::Value> items);
// Handles in screen pixels for a page → screen matrix.
std::vector<Handle> selectionHandles(const SelectionBox& box, const model::Matrix& pageToScreen);
std::optional<HandleId> hitHandle(std::span<const Handle> handles, model::Point screen);
// The resize cursor of a handle seen from the box centre on screen.
std::string resizeCursor(model::Point centre, model::Point handle);
// Where each box handle sits as fractions of the box.
model::Point handleFraction(HandleId id);

struct ResizeOptions {
  bool keepAspect = false;
  bool aboutCentre = false;
};
// The new local box for a handle dragged to `local` (the pointer in the
// box's local space), in that same local space.
model::Rect resizeLocalBox(double width, double height, HandleId handle, model::Point local,
                           ResizeOptions options);

}  // namespace brisle::canvas
