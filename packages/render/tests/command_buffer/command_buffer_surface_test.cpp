/*
 * Tests the flat list of numbers that a command buffer surface records, by reading it back into
 * short operation names and comparing those with the expected sequence. The reader knows the
 * length of each record, so a wrong length shows up as an unknown operation, a cut record or a
 * wrong name. Surfaces in a test share one glyph store and one picture store, which number what
 * they are given; the tests check that these numbers carry over between buffers.
 */
#include "brisle/render/command_buffer_surface.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "../scene/scene_fixtures.h"
#include "brisle/render/painter.h"
#include "brisle/typeset/fonts/bundled_font_files.h"

namespace brisle::render {
namespace {

// Walks a buffer the way the replayer does and names each operation, with
// the glyph numbers it defines and draws; throws when a record runs past
// the end, so a buffer that reads back completely is well formed.
class BufferReader {
 public:
  explicit BufferReader(const std::vector<double>& commands) : commands_(commands) {}

  // Each pass of the loop must consume exactly one record, since the next number is taken as an
  // operation code. The order of the reads below is therefore the format itself.
  std::vector<std::string> read() {
    std::vector<std::string> names;
    while (at_ < commands_.size()) {
      auto code = static_cast<BufferOp>(next());
      switch (code) {
        case BufferOp::Save:
          names.push_back("save");
          break;
        case BufferOp::Restore:
          names.push_back("restore");
          break;
        case BufferOp::BeginGroup:
          names.push_back("beginGroup");
          break;
        case BufferOp::Transform:
        case BufferOp::SetTransform:
          skip(6);
          names.push_back(code == BufferOp::Transform ? "transform" : "setTransform");
          break;
        case BufferOp::MultiplyAlpha:
          names.push_back("alpha " + number(next()));
          break;
        // One number stands between the code and the path, and is passed over.
        case BufferOp::Clip:
          skip(1);
          names.push_back("clip " + path());
          break;
        // A solid paint has 4 numbers after its type and no stops. The other types have 4 or 3
        // numbers, then a stop count and 5 numbers per stop. A linear fill with two stops thus has
        // 1 + 1 + 4 + 1 + 10 = 17 numbers before its path.
        case BufferOp::Fill: {
          skip(1);
          auto type = static_cast<PaintType>(next());
          skip(type == PaintType::Solid ? 4 : type == PaintType::Linear ? 4 : 3);
          if (type != PaintType::Solid) skip(5 * static_cast<std::size_t>(next()));
          names.push_back("fill " + path());
          break;
        }
        // The dash count follows 7 fixed numbers, so a dash of [3,1] puts 7 + 1 + 2 = 10 numbers
        // before the path.
        case BufferOp::Stroke: {
          skip(7);
          skip(static_cast<std::size_t>(next()));
          names.push_back("stroke " + path());
          break;
        }
        case BufferOp::DefineGlyph: {
          std::string glyph = number(next());
          names.push_back("define " + glyph + " " + path());
          break;
        }
        // Each glyph takes its number and 6 more, so a run of three has 5 + 1 + 3 * 7 = 27 numbers
        // after the code. The glyph numbers refer to earlier define records, possibly in another
        // buffer.
        case BufferOp::Glyphs: {
          skip(5);
          auto count = static_cast<std::size_t>(next());
          std::string name = "glyphs";
          for (std::size_t i = 0; i < count; ++i) {
            name += " " + number(next());
            skip(6);
          }
          names.push_back(name);
          break;
        }
        case BufferOp::Picture:
          names.push_back("picture " + number(next()));
          skip(4);
          break;
        case BufferOp::EndGroup:
          names.push_back("endGroup " + number(next()));
          break;
        default:
          throw std::runtime_error("unknown operation " + number(static_cast<double>(code)));
      }
    }
    return names;
  }

 private:
  double next() {
    if (at_ >= commands_.size()) throw std::runtime_error("record cut short");
    return commands_[at_++];
  }
  // Goes through next() one number at a time so that the bounds check applies to skipped numbers
  // too.
  void skip(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
      next();
  }
  // The number of commands, after reading them all.
  std::string path() {
    // The count is of path commands, not of numbers. Each command is a code followed by two
    // numbers per operand, so commands of different kinds differ in length and have to be walked
    // one by one.
    auto count = static_cast<std::size_t>(next());
    for (std::size_t i = 0; i < count; ++i)
      skip(2 *
           static_cast<std::size_t>(model::pathOperandCount(static_cast<model::PathOp>(next()))));
    return std::to_string(count);
  }
  // std::to_string writes six decimals, so 0.5 arrives as "0.500000" and becomes "0.5", and 10
  // goes from "10.000000" over "10." to "10". The point stops the loop before it reaches zeros of
  // the whole part.
  static std::string number(double value) {
    std::string text = std::to_string(value);
    while (text.back() == '0')
      text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
  }

  // A reference, not a copy: the list has to outlive the reader.
  const std::vector<double>& commands_;
  std::size_t at_ = 0;
};

using Names = std::vector<std::string>;

// The item has opacity 0.5 and both a fill and a stroke, so the two are recorded inside one group
// and the opacity appears once, at its end. The first fill comes before the item's own save. The
// transform set ahead of renderPage is still current afterwards, with alpha back at 1.
TEST(CommandBufferSurface, RecordsAPageAsTheReplayerReadsIt) {
  model::Value doc = testing::publication({R"([
    {"id":"shape_a","type":"shape","x":10,"y":10,"width":50,"height":20,"opacity":0.5,
     "geometry":{"kind":"rect","cornerRadius":0},
     "fill":{"type":"linear","angle":0,"stops":[
       {"offset":0,"color":{"space":"rgb","r":1,"g":0,"b":0}},
       {"offset":1,"color":{"space":"cmyk","c":1,"m":0,"y":0,"k":0}}]},
     "stroke":{"color":{"space":"rgb","r":0,"g":0,"b":0},"width":2,"dash":[3,1]}}])"});
  CommandBufferGlyphs glyphs;
  CommandBufferPictures pictures;
  CommandBufferSurface surface(glyphs, pictures);
  surface.setTransform(model::scaling(2));
  RenderPageOptions options;
  options.doc = &doc;
  renderPage(surface, options);
  // Fill and stroke of a translucent item share one layer.
  EXPECT_EQ(BufferReader(surface.commands()).read(),
            (Names{"setTransform", "fill 5", "save", "clip 5", "save", "transform", "beginGroup",
                   "fill 5", "stroke 5", "endGroup 0.5", "restore", "restore"}));
  EXPECT_EQ(surface.currentTransform(), model::scaling(2));
  EXPECT_EQ(surface.globalAlpha(), 1);
}

TEST(CommandBufferSurface, TracksTransformAndAlphaThroughSavesAndGroups) {
  CommandBufferGlyphs glyphs;
  CommandBufferPictures pictures;
  CommandBufferSurface surface(glyphs, pictures);
  surface.restore();  // unbalanced: nothing recorded
  surface.save();
  surface.transform(model::translation(5, 0));
  surface.multiplyAlpha(0.5);
  surface.beginGroup();
  EXPECT_EQ(surface.globalAlpha(), 1);
  EXPECT_EQ(surface.currentTransform(), model::translation(5, 0));
  surface.endGroup(0.25);
  EXPECT_EQ(surface.globalAlpha(), 0.5);
  surface.restore();
  EXPECT_EQ(surface.currentTransform(), model::Matrix{});
  EXPECT_EQ(BufferReader(surface.commands()).read(),
            (Names{"save", "transform", "alpha 0.5", "beginGroup", "endGroup 0.25", "restore"}));
}

TEST(CommandBufferSurface, SendsEachGlyphOutlineOnceAcrossBuffers) {
  typeset::HbFontRegistry fonts;
  std::vector<typeset::FaceInfo> faces = fonts.registerFont(
      typeset::readFontFile(typeset::bundledFontsDir() + "/NotoSans-Regular.ttf"));
  ASSERT_EQ(faces.size(), 1u);
  GlyphCache cache(fonts);
  typeset::GlyphRun run;
  run.fontId = faces[0].id;
  run.fontSize = 12;
  std::uint32_t h = fonts.glyphFor(faces[0].id, U'H');
  std::uint32_t i = fonts.glyphFor(faces[0].id, U'i');
  // H occurs twice but is defined once. Numbers are given in order of first use, H as 0 and i as
  // 1, which makes the run read 0 1 0.
  run.glyphs = {{h, 0, 10, 8, 0}, {i, 8, 10, 3, 1}, {h, 11, 10, 8, 2}};

  CommandBufferGlyphs glyphs;
  CommandBufferPictures pictures;
  CommandBufferSurface first(glyphs, pictures);
  drawGlyphRun(first, run, ResolvedColor{}, cache);
  Names names = BufferReader(first.commands()).read();
  ASSERT_EQ(names.size(), 3u);
  // Finding the prefix at position 0 tests how the name starts; the path length after it depends
  // on the font and is left open.
  EXPECT_EQ(names[0].rfind("define 0 ", 0), 0u);
  EXPECT_EQ(names[1].rfind("define 1 ", 0), 0u);
  EXPECT_EQ(names[2], "glyphs 0 1 0");

  // The second surface uses the same glyph store, so it records no definitions and its buffer can
  // be drawn only by a replayer that has already read the first.
  CommandBufferSurface second(glyphs, pictures);
  drawGlyphRun(second, run, ResolvedColor{}, cache);
  EXPECT_EQ(BufferReader(second.commands()).read(), (Names{"glyphs 0 1 0"}));
  EXPECT_EQ(glyphs.size(), 2u);
}

TEST(CommandBufferSurface, FilesPicturesWithTheSizeOfTheirHeader) {
  // Exactly the 24 bytes up to the end of the height: the width bytes 1 and 0x2c give 256 + 44 =
  // 300, and the last four give 3.
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13,
                                   'I',  'H', 'D', 'R', 0,    0,    1,    0x2c, 0, 0, 0, 3};
  EXPECT_EQ(pictureSize(png), (std::pair<int, int>{300, 3}));
  // SOI, an APP0 segment of 4 bytes, then SOF0 with height 7 and width 640.
  std::vector<std::uint8_t> jpeg = {0xff, 0xd8, 0xff, 0xe0, 0, 4, 0, 0,    0xff,
                                    0xc0, 0,    11,   8,    0, 7, 2, 0x80, 3};
  // The height comes before the width in this header; the width bytes 2 and 0x80 give 2 * 256 +
  // 128 = 640.
  EXPECT_EQ(pictureSize(jpeg), (std::pair<int, int>{640, 7}));
  EXPECT_EQ(pictureSize(std::vector<std::uint8_t>{'G', 'I', 'F', '8'}),
            (std::pair<int, int>{0, 0}));
  // Twenty bytes end right after the width, so the height is missing and the size is reported as 0
  // by 0. Decoding the same bytes below gives null and files no picture.
  std::vector<std::uint8_t> cut(png.begin(), png.begin() + 20);
  EXPECT_EQ(pictureSize(cut), (std::pair<int, int>{0, 0}));

  CommandBufferGlyphs glyphs;
  CommandBufferPictures pictures;
  CommandBufferSurface surface(glyphs, pictures);
  std::shared_ptr<const SurfacePicture> picture = surface.decodePicture(png, "image/png");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width(), 300);
  EXPECT_EQ(surface.decodePicture(cut, "image/png"), nullptr);
  surface.drawPicture(*picture, {0, 0, 30, 0.3});
  EXPECT_EQ(BufferReader(surface.commands()).read(), (Names{"picture 0"}));
  ASSERT_EQ(pictures.pictures().size(), 1u);
  EXPECT_EQ(pictures.pictures()[0].bytes, png);
  EXPECT_EQ(pictures.pictures()[0].mime, "image/png");
  // Releasing empties the bytes but leaves the entry and its type in place, so the numbers of
  // other filed pictures do not shift.
  pictures.release(0);
  pictures.release(7);  // not filed: nothing happens
  EXPECT_TRUE(pictures.pictures()[0].bytes.empty());
  EXPECT_EQ(pictures.pictures()[0].mime, "image/png");
}

}  // namespace
}  // namespace brisle::render
