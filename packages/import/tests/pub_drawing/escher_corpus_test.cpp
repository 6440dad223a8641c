// Every Publisher 2002-and-later file of the shared corpus, and the damaged
// ones: the drawing layer is read, every shape of every page is built and
// every picture the shapes use is decoded or reported.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "brisle/import/errors.h"
#include "brisle/import/pub/pub_file.h"
#include "brisle/import/pub_drawing/escher_pictures.h"
#include "brisle/import/pub_drawing/escher_shapes.h"

namespace brisle::import {
namespace {

namespace fs = std::filesystem;

// An unreadable file gives an empty vector, not an error, so openPubFile then has to judge zero
// bytes.
std::vector<std::uint8_t> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Goes down into groups, so count takes in a group as well as its members: a group of two adds
// three. The set holds an id once however many shapes use it, which makes its size comparable with
// the number of decoded pictures.
void collectImages(const std::vector<PubShape>& shapes, std::set<std::uint32_t>& ids,
                   std::size_t& count) {
  for (const PubShape& shape : shapes) {
    ++count;
    if (shape.type == "picture" && shape.imageId) ids.insert(*shape.imageId);
    if (shape.fill.type == "image" && shape.fill.imageId) ids.insert(*shape.fill.imageId);
    collectImages(shape.children, ids, count);
  }
}

struct Sweep {
  std::size_t listed = 0;  // shape sequences the pages list
  std::size_t shapes = 0;
  std::size_t used = 0;
  std::size_t decoded = 0;
  bool opened = false;
  ImportReport report;
};

// Runs one file through the import steps in the order they depend on each other: container,
// drawing layer, shapes page by page, text chains, then the pictures those shapes asked for. A
// refused file returns early with opened still false.
Sweep sweep(const fs::path& path) {
  Sweep result;
  const std::vector<std::uint8_t> bytes = readFile(path);
  ImportReportBuilder report;
  ImportBudget budget(report);
  std::optional<PubFile> opened;
  try {
    // Only PubFormatError counts as a refusal. Another exception leaves sweep and fails the
    // calling test.
    opened.emplace(openPubFile(bytes, report, budget));
  } catch (const PubFormatError&) {
    return result;
  }
  PubFile& file = *opened;
  result.opened = true;
  const std::vector<std::uint8_t> none;
  const std::vector<std::uint8_t>& drawing = file.drawingBytes ? *file.drawingBytes : none;
  const DrawingLayer layer = readDrawingLayer(drawing, report);
  ShapeBuilder builder(layer, file.contents, report, budget);
  std::set<std::uint32_t> inlineSequences;
  for (const auto& [id, sequence] : file.inlineObjects)
    inlineSequences.insert(sequence);
  std::vector<std::vector<PubShape>> pages;
  for (std::size_t p = 0; p < file.contents.pages.size(); ++p) {
    std::vector<PubShape> onPage;
    for (std::uint32_t sequence : file.contents.pages[p].shapeSequences) {
      // Counted before the build, so a sequence that gives no shape still shows up in listed.
      ++result.listed;
      ShapePlacement placement;
      placement.pageIndex = p;
      placement.inlineObject = inlineSequences.count(sequence) != 0;
      if (auto shapes = builder.buildShape(sequence, placement)) {
        for (PubShape& shape : *shapes)
          onPage.push_back(std::move(shape));
      }
    }
    pages.push_back(std::move(onPage));
  }
  // Called after the last buildShape, so the chains cover the frames of all pages before any page
  // gets its indexes.
  const auto chains = builder.finishChains();
  std::set<std::uint32_t> used;
  for (auto& page : pages) {
    applyChainIndexes(page, chains);
    collectImages(page, used, result.shapes);
  }
  const auto delay = readOptionalStream(file.container, PUB_DELAY_STREAM, report, budget);
  PictureStoreBudget pictureBudget;
  const auto pictures = decodePictures(
      drawing, delay ? std::span<const std::uint8_t>(*delay) : std::span<const std::uint8_t>(),
      report, used, pictureBudget);
  result.used = used.size();
  result.decoded = pictures.size();
  for (const auto& [id, picture] : pictures) {
    EXPECT_FALSE(picture.bytes.empty()) << path << " picture " << id;
    EXPECT_GT(picture.pixelWidth, 0u) << path << " picture " << id;
  }
  // Built last so that the entries from picture decoding are in it; the corpus test looks for them
  // when pictures are missing.
  result.report = report.build();
  return result;
}

bool reportedPictureFailure(const ImportReport& report) {
  for (const ReportEntry& entry : report.entries) {
    if (entry.code.rfind("image.", 0) == 0 && entry.severity == ReportSeverity::Dropped)
      return true;
  }
  return false;
}

TEST(EscherCorpus, EveryFileGivesShapesAndItsPictures) {
  const fs::path dir = fs::path(BRISLE_CORPUS_DIR) / "pub";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  std::size_t files = 0;
  std::size_t withPictures = 0;
  std::size_t withShapes = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    const Sweep result = sweep(entry.path());
    // Refused files are not counted, so the minimum of ten files at the end keeps the test from
    // passing when all are refused.
    if (!result.opened) continue;
    ++files;
    // The metadata samples hold pages without objects.
    if (result.listed > 0) {
      EXPECT_GT(result.shapes, 0u) << entry.path();
      ++withShapes;
    }
    if (result.used > 0) ++withPictures;
    if (result.decoded < result.used) {
      EXPECT_TRUE(reportedPictureFailure(result.report)) << entry.path();
    }
    std::cout << entry.path().filename().string() << ": " << result.shapes << " shapes, "
              << result.decoded << "/" << result.used << " pictures\n";
  }
  EXPECT_GE(files, 10u);
  // Up to three opened files may list no shapes: with 12 files, 9 must have some.
  EXPECT_GE(withShapes, files - 3);
  EXPECT_GT(withPictures, 0u);
}

// Asserts nothing about the outcome itself: a refusal or a partial result is fine, while a crash
// or an exception other than PubFormatError fails. The checks inside sweep on decoded pictures
// still apply.
TEST(EscherCorpus, DamagedFilesNeverCrash) {
  const fs::path dir = fs::path(BRISLE_CORPUS_DIR) / "pub" / "malformed";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file()) sweep(entry.path());
  }
}

}  // namespace
}  // namespace brisle::import
