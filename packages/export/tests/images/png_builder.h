#pragma once

// Small PNG files written by hand, for the cases the real test pictures do
// not show (short tRNS chunks, truncated data, bad filters, huge headers).

#include <cstdint>
#include <string>
#include <vector>

namespace brisle::exporter::testing {

struct PngSpec {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  int bitDepth = 8;
  int colorType = 2;
  int interlace = 0;
  // Filtered scanlines (each with its filter byte), deflated into one IDAT.
  std::vector<std::uint8_t> scanlines;
  std::vector<std::uint8_t> palette;  // written as PLTE when not empty
  std::vector<std::uint8_t> transparency;
  bool writeTransparency = false;
  std::size_t truncateImageDataTo = SIZE_MAX;  // keep only this many IDAT bytes
};

std::vector<std::uint8_t> pngChunk(const std::string& type, const std::vector<std::uint8_t>& data);
std::vector<std::uint8_t> buildPng(const PngSpec& pngSpec);

}  // namespace brisle::exporter::testing
