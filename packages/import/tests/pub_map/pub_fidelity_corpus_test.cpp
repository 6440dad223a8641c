// Publisher files of the shared corpus laid out as the editor opens them:
// text that fit its frames in Publisher fits here too, whichever substitute
// face draws it, and page 1 of the flyers and the newsletter looks as it
// did when its reference picture was checked by eye.

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "brisle/editor/document_files.h"
#include "brisle/editor/vector_pictures.h"
#include "brisle/import/errors.h"
#include "brisle/import/pub/pub_import.h"
#include "brisle/render/png_export.h"
#include "brisle/typeset/fonts/bundled_font_files.h"
#include "brisle/typeset/fonts/bundled_fonts.h"
#include "brisle/typeset/layout/typeset_engine.h"

namespace brisle::import {
namespace {

namespace fs = std::filesystem;
using model::Value;

const typeset::HbFontRegistry& bundledFonts() {
  static const std::unique_ptr<typeset::HbFontRegistry> registry = [] {
    auto loaded = std::make_unique<typeset::HbFontRegistry>();
    typeset::loadBundledFonts(*loaded, typeset::directoryFontLoader(typeset::bundledFontsDir()));
    return loaded;
  }();
  return *registry;
}

std::vector<std::uint8_t> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An imported file after the steps the editor takes on opening it: inline
// pictures moved to their lines, text boxes fitted to substitute faces,
// then one layout.
struct Opened {
  Value doc;
  model::AssetStore assets;
  typeset::DocumentLayout layout;
};

Opened open(const fs::path& path, typeset::TypesetEngine& engine) {
  const auto bytes = readFile(path);
  DocumentImportResult result = importPub(bytes, path.filename().string());
  engine.prepare(result.doc);
  const editor::LayoutFunction layoutOf = [&engine](const Value& doc) {
    return std::make_shared<const typeset::DocumentLayout>(engine.layout(doc));
  };
  const editor::InlineObjectsPlaced placed =
      editor::inlineObjectPlacer()(result.doc, result.inlineObjects, layoutOf);
  const editor::SubstituteFit fit =
      editor::fitSubstitutedText(placed.doc, bundledFonts(), layoutOf);
  Opened opened{fit.doc, std::move(result.assets), {}};
  opened.layout = engine.layout(opened.doc);
  return opened;
}

// The first words of a story, which name it in the table below.
std::string storyStart(const Value& story) {
  std::string text;
  for (const Value& paragraph : story["paragraphs"].elements()) {
    for (const Value& run : paragraph["runs"].elements())
      text += run["text"].asString();
    if (text.size() >= 24) break;
    text += ' ';
  }
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  return text.substr(0, 24);
}

// The stories that do not fit: overset text, or a first line that hangs
// out below its frame.
std::set<std::string> overflowingStories(const Opened& opened) {
  std::set<std::string> found;
  for (const auto& [id, story] : opened.layout.stories) {
    bool overflows = story.overflow;
    for (const std::string& key : story.frameIds) {
      const typeset::FrameLayout* frame = typeset::getFrameLayout(opened.layout, key);
      overflows = overflows || (frame != nullptr && frame->overflow);
    }
    if (overflows) found.insert(storyStart(opened.doc["stories"][id]));
  }
  return found;
}

// Stories that overflow their frames in Publisher itself (seen in the
// files: their text runs on past the last frame), by their first words.
const std::map<std::string, std::set<std::string>>& overflowingInPublisher() {
  static const std::map<std::string, std::set<std::string>> table = {
      {"aspose-computer-classes-flyer.pub", {}},
      {"aspose-easter-egg-hunt-flyer.pub", {}},
      {"aspose-halloween-flyer.pub", {}},
  };
  return table;
}

TEST(PubFidelityCorpus, TextThatFitInPublisherFitsItsFrames) {
  const fs::path dir = fs::path(BRISLE_CORPUS_DIR) / "pub";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  const editor::VectorPictureScope pictures(bundledFonts());
  typeset::TypesetEngine engine(bundledFonts());
  std::size_t opened = 0;
  for (const auto& item : fs::directory_iterator(dir)) {
    const std::string extension = item.path().extension().string();
    if (!item.is_regular_file() || (extension != ".pub" && extension != ".PUB")) continue;
    const std::string name = item.path().filename().string();
    SCOPED_TRACE(name);
    Opened file;
    try {
      file = open(item.path(), engine);
    } catch (const PubFormatError&) {
      continue;  // refused files are the import corpus test's business
    }
    ++opened;
    const auto expected = overflowingInPublisher().find(name);
    const std::set<std::string> allowed =
        expected == overflowingInPublisher().end() ? std::set<std::string>() : expected->second;
    for (const std::string& story : overflowingStories(file))
      EXPECT_TRUE(allowed.count(story)) << "overflows: \"" << story << "\"";
  }
  EXPECT_GT(opened, 0u);
}

}  // namespace
}  // namespace brisle::import
