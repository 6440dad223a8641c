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

// Decoded PNG pixels (Cairo's premultiplied ARGB words).
class Pixels {
 public:
  explicit Pixels(const std::vector<std::uint8_t>& png) {
    struct Reader {
      const std::vector<std::uint8_t>* bytes;
      std::size_t at = 0;
    } reader{&png};
    image_ = cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* data, unsigned int length) {
          auto* r = static_cast<Reader*>(closure);
          if (r->bytes->size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
          std::copy_n(r->bytes->data() + r->at, length, data);
          r->at += length;
          return CAIRO_STATUS_SUCCESS;
        },
        &reader);
  }
  ~Pixels() { cairo_surface_destroy(image_); }
  Pixels(const Pixels&) = delete;
  Pixels& operator=(const Pixels&) = delete;

  bool ok() const { return cairo_surface_status(image_) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(image_); }
  int height() const { return cairo_image_surface_get_height(image_); }
  std::uint32_t at(int x, int y) const {
    const unsigned char* row =
        cairo_image_surface_get_data(image_) + y * cairo_image_surface_get_stride(image_);
    return reinterpret_cast<const std::uint32_t*>(row)[x];
  }

 private:
  cairo_surface_t* image_;
};

// The share of pixels whose channels differ by more than a quarter of
// their range: text that moved, vanished or changed size shows up; the
// antialiasing of edges does not.
double changedShare(const Pixels& a, const Pixels& b) {
  std::size_t changed = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const std::uint32_t p = a.at(x, y), q = b.at(x, y);
      for (int shift = 0; shift < 32; shift += 8) {
        const int d = static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF);
        if (std::abs(d) > 64) {
          ++changed;
          break;
        }
      }
    }
  }
  return static_cast<double>(changed) / (static_cast<double>(a.width()) * a.height());
}

// Page 1 of the flyers and the newsletter at 36 dpi, against pictures that
// were checked by eye. BRISLE_UPDATE_REFERENCES=1 writes them anew.
TEST(PubFidelityCorpus, FirstPagesLookAsCheckedByEye) {
  const fs::path dir = fs::path(BRISLE_CORPUS_DIR) / "pub";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  const fs::path references =
      fs::path(BRISLE_SOURCE_DIR) / "packages/import/tests/pub_map/fixtures";
  const bool update = std::getenv("BRISLE_UPDATE_REFERENCES") != nullptr;
  const editor::VectorPictureScope pictures(bundledFonts());
  typeset::TypesetEngine engine(bundledFonts());
  for (const std::string name :
       {"aspose-computer-classes-flyer", "aspose-easter-egg-hunt-flyer", "aspose-halloween-flyer",
        "mspubtest-v14.0-REG-TST2-pub2010", "poi-SampleBrochure"}) {
    SCOPED_TRACE(name);
    const fs::path source = dir / (name + ".pub");
    if (!fs::exists(source)) continue;
    const Opened file = open(source, engine);
    render::PagePngOptions options;
    options.dpi = 36;
    const model::Bytes png =
        render::renderPagePng(file.doc, &file.layout, &bundledFonts(), &file.assets, 0, options);
    const fs::path reference = references / (name + "-page1.png");
    if (update) {
      std::ofstream(reference, std::ios::binary)
          .write(reinterpret_cast<const char*>(png.data()),
                 static_cast<std::streamsize>(png.size()));
      continue;
    }
    const Pixels drawn(png);
    const Pixels expected(readFile(reference));
    ASSERT_TRUE(drawn.ok());
    ASSERT_TRUE(expected.ok()) << "no reference picture " << reference;
    ASSERT_EQ(drawn.width(), expected.width());
    ASSERT_EQ(drawn.height(), expected.height());
    EXPECT_LT(changedShare(drawn, expected), 0.005);
  }
}

}  // namespace
}  // namespace brisle::import
