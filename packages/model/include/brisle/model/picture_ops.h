#pragma once

// Picture assets and how a picture sits in its frame. The publication holds
// only the asset records (kind, media type, name, pixel size, byte length);
// the bytes live in the AssetStore beside it. A picture frame draws the
// whole picture into its `content` rectangle, in frame coordinates, which
// may reach past the frame (a crop) or lie inside it; the fit modes compute
// that rectangle from the picture's natural size.

#include <cstdint>
#include <optional>
#include <string_view>

#include "brisle/model/draft.h"
#include "brisle/model/value.h"

namespace brisle::model {

// Adds the asset record under its id, replacing one with the same id.
void addAsset(Draft& doc, const Value& asset);

enum class PictureFit : std::uint8_t { Fill, Fit, Stretch, Center, None };

// "fill", "fit", "stretch", "center" or "none".
std::string_view pictureFitName(PictureFit fit);
std::optional<PictureFit> parsePictureFit(std::string_view name);

// One picture pixel is 0.75 pt (96 pixels per inch).
inline constexpr double POINTS_PER_PIXEL = 0.75;

// Computes the content rectangle for the mode, centred in the frame, and
// records the mode in `fit`. The natural size is the asset's pixel size, or
// the frame size when the asset has none. Ids that name no picture frame
// are ignored.
void setPictureFit(Draft& doc, std::string_view id, PictureFit fit);

}  // namespace brisle::model
