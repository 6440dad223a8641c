#pragma once

// EMF+ ([MS-EMFPLUS]): GDI+ drawing records carried in the comment records
// of an EMF. A file that also draws with plain GDI records (the "dual"
// form) is played from those; a file whose drawing is held only in EMF+
// records is played from them instead, through the same device-context
// model, so that it does not come out blank.

#include <cstdint>
#include <span>
#include <vector>

#include "metafile/gdi_playback.h"

namespace brisle::import::metafile {

// The EMF+ records of a comment record's data (its bytes after the size
// field), appended to `records`; nothing when the comment is not EMF+.
void collectEmfPlus(std::span<const std::uint8_t> commentData, std::vector<std::uint8_t>& records);

// Plays EMF+ records on `gdi`, whose device context is reset first.
// Coordinates end in the EMF's device pixels, as GDI records' do.
void playEmfPlus(std::span<const std::uint8_t> records, GdiPlayback& gdi);

}  // namespace brisle::import::metafile
