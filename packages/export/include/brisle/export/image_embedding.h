#pragma once

// Pictures as PDF image XObjects. JPEG files pass through unchanged (the
// viewer decodes them); PNG files are decoded and written as deflated 8-bit
// samples with their transparency as a soft mask. A picture is embedded
// once per document however many frames or assets show it: requests are
// remembered by asset id, and bytes by a content key (hash and length).

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/export/pdf_writer.h"

namespace brisle::exporter {

struct EmbeddedImage {
  PdfRef ref;  // the image XObject
  int width = 0;
  int height = 0;  // pixels
  friend bool operator==(const EmbeddedImage&, const EmbeddedImage&) = default;
};

class ImageEmbedder {
 public:
  explicit ImageEmbedder(PdfWriter& writer) : writer_(writer) {}

  // Nothing for bytes that are neither JPEG nor PNG, and for pictures that
  // fail to parse (with a warning "Image <asset id>: <message>").
  std::optional<EmbeddedImage> get(std::string_view assetId, std::span<const std::uint8_t> bytes);

  const std::vector<std::string>& warnings() const { return warnings_; }

 private:
  std::optional<EmbeddedImage> embed(std::span<const std::uint8_t> bytes);
  EmbeddedImage embedJpeg(std::span<const std::uint8_t> bytes);
  EmbeddedImage embedPng(std::span<const std::uint8_t> bytes);

  PdfWriter& writer_;
  std::map<std::string, std::optional<EmbeddedImage>, std::less<>> byAsset_;
  std::map<std::string, EmbeddedImage, std::less<>> byHash_;
  std::vector<std::string> warnings_;
};

// Lowercase hexadecimal hash128 of the bytes, a colon and the byte length.
std::string imageContentKey(std::span<const std::uint8_t> bytes);

}  // namespace brisle::exporter
