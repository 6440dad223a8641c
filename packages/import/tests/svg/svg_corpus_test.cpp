// Every SVG of the corpus (resvg's test suite and LibreOffice's SVG import
// tests) converts within its budget without throwing, and what it yields is
// well formed: finite boxes, items of known kinds, stories for text frames
// and bytes for every asset.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>

#include "brisle/import/svg/svg_import.h"
#include "brisle/import/text_import.h"
#include "brisle/model/geometry.h"

namespace brisle::import {
namespace {

namespace fs = std::filesystem;

// Returns an empty list when no corpus is configured or present, which makes the test skip. The
// extension is compared exactly, so ".SVG" files are left out.
std::vector<fs::path> corpusFiles() {
  std::vector<fs::path> files;
  const fs::path root = fs::path(BRISLE_CORPUS_DIR) / "svg";
  // An empty directory has to be checked separately: the root would then be the relative path
  // "svg", which might exist in the working directory.
  if (std::string(BRISLE_CORPUS_DIR).empty() || !fs::exists(root)) return files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file() && entry.path().extension() == ".svg")
      files.push_back(entry.path());
  // Directory iteration has no fixed order; sorting keeps the order of failures the same between
  // runs.
  std::sort(files.begin(), files.end());
  return files;
}

// Binary mode keeps line ends and other bytes unchanged for decodeText. A file that cannot be
// opened yields an empty string.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Zero width or height is accepted, as for a straight horizontal line, while NaN, infinity and
// negative sizes are not.
bool finiteBox(const model::Value& item) {
  const model::Rect box = model::itemBox(item);
  return std::isfinite(box.x) && std::isfinite(box.y) && std::isfinite(box.width) &&
         std::isfinite(box.height) && box.width >= 0 && box.height >= 0;
}

// Checks an item and, for groups, everything below it. Story and asset ids must come from the same
// conversion, so a reference that leads nowhere fails here.
void checkItem(const model::Value& item, const std::set<std::string>& storyIds,
               const std::set<std::string>& assetIds, const fs::path& file) {
  const std::string_view type = item["type"].asStringView();
  EXPECT_TRUE(finiteBox(item)) << file;
  if (type == "group") {
    // A group around a single child counts as an error: such a child is expected to stand without
    // the group.
    EXPECT_GE(item["children"].size(), 2u) << file;
    for (const model::Value& child : item["children"].elements())
      checkItem(child, storyIds, assetIds, file);
  } else if (type == "text") {
    EXPECT_TRUE(storyIds.contains(item["storyId"].asString())) << file;
  } else if (type == "image") {
    EXPECT_TRUE(assetIds.contains(item["assetId"].asString())) << file;
  } else {
    EXPECT_EQ(type, "shape") << file;
    EXPECT_FALSE(item["geometry"]["commands"].empty()) << file;
  }
}

TEST(SvgCorpus, EveryFileConverts) {
  const std::vector<fs::path> files = corpusFiles();
  if (files.empty()) GTEST_SKIP() << "no SVG corpus";
  std::size_t withItems = 0;
  for (const fs::path& file : files) {
    const std::string bytes = readFile(file);
    const std::string text =
        decodeText(ByteView(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    SvgImportOptions options;
    options.maxWidth = 500;
    options.maxHeight = 700;
    const SvgConversion result = importSvg(text, options);
    // The ids are collected before the items are checked, because items refer to stories and
    // assets by id.
    std::set<std::string> storyIds;
    for (const model::Value& story : result.stories)
      storyIds.insert(story["id"].asString());
    std::set<std::string> assetIds;
    for (const SvgAsset& asset : result.assets) {
      assetIds.insert(asset.meta["id"].asString());
      EXPECT_TRUE(asset.bytes && !asset.bytes->empty()) << file;
    }
    // A conversion gives one root item or none, which is why looking at the front item covers the
    // whole result.
    EXPECT_LE(result.items.size(), 1u) << file;
    if (result.items.empty()) {
      // A file that yields nothing has to say why in at least one warning.
      EXPECT_FALSE(result.warnings.empty()) << file;
      continue;
    }
    ++withItems;
    const model::Rect box = model::itemBox(result.items.front());
    // The small margin allows for rounding when the drawing is scaled to the limits.
    EXPECT_LE(box.width, 500 + 1e-3) << file;
    EXPECT_LE(box.height, 700 + 1e-3) << file;
    checkItem(result.items.front(), storyIds, assetIds, file);
  }
  // Nearly every test file draws something; the rest hold only what the
  // publication cannot show (filters on nothing, masks, broken references).
  EXPECT_GT(withItems, files.size() * 8 / 10) << withItems << " of " << files.size();
  std::cout << "[brisle] SVG corpus: " << withItems << " of " << files.size()
            << " files gave items\n";
}

}  // namespace
}  // namespace brisle::import
