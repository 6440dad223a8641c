/*
 * Reads size, depth and component count from a JPEG header without decoding the image. parseJpeg
 * walks the marker segments from the start of the file, takes the first frame header, notes an
 * Adobe segment and stops at the scan data.
 */
#include "brisle/export/jpeg_info.h"

#include <cstring>

namespace brisle::exporter {

namespace {

// The three excluded codes lie in the same range but mark tables or a reserved segment, not
// frames.
bool isStartOfFrame(std::uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool hasNoLength(std::uint8_t marker) {
  return marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

}  // namespace

bool isJpeg(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

JpegInfo parseJpeg(std::span<const std::uint8_t> bytes) {
  if (!isJpeg(bytes)) throw ImageFormatError("Not a JPEG file");
  JpegInfo info;
  bool adobe = false;
  bool frameFound = false;
  std::size_t pos = 2;
  // Every step moves on by at least one byte, so the scan ends.
  while (bytes.size() - pos >= 4) {
    if (bytes[pos] != 0xFF) {
      ++pos;
      continue;
    }
    const std::uint8_t marker = bytes[pos + 1];
    if (marker == 0xFF) {
      ++pos;
      continue;
    }
    if (hasNoLength(marker)) {
      pos += 2;
      continue;
    }
    if (marker == 0xDA) break;
    // The length counts its own two bytes but not the marker: 00 10 gives 16, so the next segment
    // starts 18 bytes on.
    const std::size_t length = std::size_t(bytes[pos + 2]) << 8 | bytes[pos + 3];
    if (marker == 0xEE && bytes.size() - pos >= 9 &&
        std::memcmp(&bytes[pos + 4], "Adobe", 5) == 0) {
      adobe = true;
    }
    if (isStartOfFrame(marker) && !frameFound) {
      // The component count is the tenth byte from the marker, so a shorter rest cannot be read
      // and counts as no frame.
      if (bytes.size() - pos < 10) break;
      info.bitsPerComponent = bytes[pos + 4];
      info.height = bytes[pos + 5] << 8 | bytes[pos + 6];
      info.width = bytes[pos + 7] << 8 | bytes[pos + 8];
      info.components = bytes[pos + 9];
      info.progressive = marker == 0xC2;
      frameFound = true;
      // The Adobe segment may also follow the frame header, before the scan.
      if (adobe) break;
    }
    pos += 2 + length;
    // Without this stop the unsigned subtraction in the loop condition would wrap.
    if (pos > bytes.size()) break;
  }
  if (!frameFound) throw ImageFormatError("JPEG: no SOF marker found");
  info.adobeInverted = adobe && info.components == 4;
  return info;
}

}  // namespace brisle::exporter
