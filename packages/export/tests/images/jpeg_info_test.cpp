// The JPEG summary that pass-through embedding needs.

#include <gtest/gtest.h>

#include <filesystem>

#include "../pdf/pdf_test_support.h"
#include "brisle/export/jpeg_info.h"

namespace brisle::exporter {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> corpusJpeg(const std::string& name) {
  const fs::path path = fs::path(BRISLE_CORPUS_DIR) / "images/jpeg" / name;
  return fs::exists(path) ? testing::readFile(path) : std::vector<std::uint8_t>{};
}

// A marker segment: FF, the marker, the 16-bit length and the payload.
std::vector<std::uint8_t> segment(std::uint8_t marker, std::vector<std::uint8_t> payload) {
  // The stored length counts its own two bytes but not the marker: a payload of 3 bytes gives FF
  // E0 00 05 for marker E0. Payloads above 65533 bytes do not fit the 16 bits.
  std::vector<std::uint8_t> out = {0xFF, marker, std::uint8_t((payload.size() + 2) >> 8),
                                   std::uint8_t(payload.size() + 2)};
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

std::vector<std::uint8_t> jpegOf(const std::vector<std::vector<std::uint8_t>>& segments) {
  std::vector<std::uint8_t> out = {0xFF, 0xD8};
  for (const auto& s : segments)
    out.insert(out.end(), s.begin(), s.end());
  // A start-of-scan segment with an empty payload, two bytes of scan data and the end marker. It
  // gives the parser a scan to stop at when no frame came before.
  out.insert(out.end(), {0xFF, 0xDA, 0, 2, 0, 0, 0xFF, 0xD9});
  return out;
}

// Height goes before width, both high byte first: a width of 640 becomes 2, 128. The per-component
// entries of a real frame header are left out, so the parser has to manage with these six bytes.
std::vector<std::uint8_t> frame(std::uint8_t marker, int precision, int width, int height,
                                int components) {
  return segment(marker, {std::uint8_t(precision), std::uint8_t(height >> 8), std::uint8_t(height),
                          std::uint8_t(width >> 8), std::uint8_t(width), std::uint8_t(components)});
}

const std::vector<std::uint8_t> ADOBE =
    segment(0xEE, {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 2});

// Removes every APP14 segment before the scan.
std::vector<std::uint8_t> withoutAdobeSegments(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> out(bytes.begin(), bytes.begin() + 2);
  std::size_t pos = 2;
  // Steps from segment to segment and stops at the scan, whose data has no lengths to follow. Fill
  // bytes between segments are not handled, and the stored lengths must lie within the file.
  while (pos + 4 <= bytes.size() && bytes[pos] == 0xFF && bytes[pos + 1] != 0xDA) {
    const std::size_t length = std::size_t(bytes[pos + 2]) << 8 | bytes[pos + 3];
    if (bytes[pos + 1] != 0xEE) out.insert(out.end(), &bytes[pos], &bytes[pos] + 2 + length);
    // The length leaves out the two marker bytes, hence the extra 2.
    pos += 2 + length;
  }
  out.insert(out.end(), bytes.begin() + std::ptrdiff_t(pos), bytes.end());
  return out;
}

TEST(JpegInfo, ReadsRealFiles) {
  struct Case {
    const char* file;
    int width, height, components;
    bool progressive, adobeInverted;
  };
  const Case cases[] = {
      {"ljt-testorig.jpg", 227, 149, 3, false, false},
      {"pillow-app13-multiple.jpg", 256, 160, 3, true, false},
      {"pillow-icc_profile_big.jpg", 425, 250, 3, true, false},
      {"pillow-pil_sample_cmyk.jpg", 100, 100, 4, false, true},
  };
  for (const Case& c : cases) {
    const auto bytes = corpusJpeg(c.file);
    // The skip returns from the whole test, so one absent picture also ends the checks of those
    // after it.
    if (bytes.empty()) GTEST_SKIP() << "no test pictures";
    const JpegInfo info = parseJpeg(bytes);
    EXPECT_EQ(info.width, c.width) << c.file;
    EXPECT_EQ(info.height, c.height) << c.file;
    EXPECT_EQ(info.components, c.components) << c.file;
    EXPECT_EQ(info.bitsPerComponent, 8) << c.file;
    EXPECT_EQ(info.progressive, c.progressive) << c.file;
    EXPECT_EQ(info.adobeInverted, c.adobeInverted) << c.file;
  }
}

TEST(JpegInfo, CmykWithoutAnAdobeSegmentIsNotInverted) {
  const auto bytes = corpusJpeg("pillow-pil_sample_cmyk.jpg");
  if (bytes.empty()) GTEST_SKIP() << "no test pictures";
  // The same picture passes as inverted in the test above, so the flag has to come from the APP14
  // segment and not from the four components alone.
  const JpegInfo info = parseJpeg(withoutAdobeSegments(bytes));
  EXPECT_EQ(info.components, 4);
  EXPECT_FALSE(info.adobeInverted);
}

TEST(JpegInfo, FindsTheAdobeSegmentBeforeOrAfterTheFrame) {
  EXPECT_TRUE(parseJpeg(jpegOf({ADOBE, frame(0xC0, 8, 2, 2, 4)})).adobeInverted);
  // With the frame first, a parser that stopped at the frame header would miss the segment.
  EXPECT_TRUE(parseJpeg(jpegOf({frame(0xC0, 8, 2, 2, 4), ADOBE})).adobeInverted);
  // Adobe RGB files are not inverted: only four components are inks.
  EXPECT_FALSE(parseJpeg(jpegOf({ADOBE, frame(0xC0, 8, 2, 2, 3)})).adobeInverted);
}

TEST(JpegInfo, SkipsFillBytesAndMarkersWithoutLength) {
  auto bytes = jpegOf({frame(0xC1, 12, 640, 480, 1)});
  // Goes in right after the start marker: fill bytes, the markers 01 and D0, which have no length
  // field, and a stray zero. Reading a length after 01 would give FF D0, or 65488, and jump past
  // the frame.
  bytes.insert(bytes.begin() + 2, {0xFF, 0xFF, 0xFF, 0x01, 0xFF, 0xD0, 0x00});
  const JpegInfo info = parseJpeg(bytes);
  EXPECT_EQ(info.width, 640);
  EXPECT_EQ(info.height, 480);
  EXPECT_EQ(info.components, 1);
  EXPECT_EQ(info.bitsPerComponent, 12);
}

TEST(JpegInfo, HuffmanAndArithmeticTablesAreNotFrames) {
  // C4, CC and C8 lie among the frame markers C0 to CF but do not start a frame. Taking one of
  // them for a frame would lose the size 5 by 6 that follows.
  const auto bytes = jpegOf({segment(0xC4, {0, 0, 0}), segment(0xCC, {0, 0}), segment(0xC8, {0}),
                             frame(0xC2, 8, 5, 6, 3)});
  const JpegInfo info = parseJpeg(bytes);
  EXPECT_EQ(info.width, 5);
  EXPECT_TRUE(info.progressive);
}

TEST(JpegInfo, RefusesWithTheExactMessages) {
  // An accepted file gives an empty string, so an unexpected success shows up as a wrong message.
  auto messageOf = [](const std::vector<std::uint8_t>& bytes) -> std::string {
    try {
      parseJpeg(bytes);
    } catch (const ImageFormatError& error) {
      return error.what();
    }
    return "";
  };
  EXPECT_EQ(messageOf({0x89, 'P', 'N', 'G'}), "Not a JPEG file");
  // The segment is well formed, but the scan starts before a frame was seen.
  EXPECT_EQ(messageOf(jpegOf({segment(0xE0, {1, 2, 3})})), "JPEG: no SOF marker found");
  EXPECT_EQ(messageOf({0xFF, 0xD8, 0xFF}), "JPEG: no SOF marker found");
  // A frame header cut short is no frame header.
  EXPECT_EQ(messageOf({0xFF, 0xD8, 0xFF, 0xC0, 0, 17, 8, 0}), "JPEG: no SOF marker found");
  // The two bytes of the start marker are not enough to count as a JPEG.
  EXPECT_FALSE(isJpeg(std::vector<std::uint8_t>{0xFF, 0xD8}));
}

TEST(JpegInfo, DamagedTestPicturesEndTheScan) {
  const fs::path folder = fs::path(BRISLE_CORPUS_DIR) / "images/malformed";
  if (!fs::is_directory(folder)) GTEST_SKIP() << "no test pictures";
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".jpg") continue;
    // Either outcome is accepted, a summary or an ImageFormatError. Another exception type, a
    // crash or an endless scan still fails the run.
    try {
      parseJpeg(testing::readFile(entry.path()));
    } catch (const ImageFormatError&) {
    }
  }
}

}  // namespace
}  // namespace brisle::exporter
