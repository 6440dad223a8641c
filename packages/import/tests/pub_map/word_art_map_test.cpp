// WordArt shapes become text frames: their text in the shape's box, in
// their font, sized to the box and coloured by the shape's fill.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "brisle/import/pub/pub_import.h"
#include "brisle/import/pub/pub_mapping.h"
#include "pub_map_fixtures.h"

namespace brisle::import {
namespace {

using model::Value;
using namespace test;

// Builds small Publisher models in memory, runs them through mapPublication and checks the
// resulting document and import report. Each shape made here has the same 300 × 60 box, bold font
// and rotation, so the tests vary only text and fill. A mapped shape is followed from the page
// item through its storyId to the story that holds the paragraphs and runs. The last test instead
// imports a whole corpus file with importPub, and is skipped where that file is absent.
PubShape wordArt(std::string text, PubFill fill) {
  PubShape shape = shapeAt("shape", "7", 100, 200, 300, 60);
  shape.rotation = 30;
  shape.fill = std::move(fill);
  shape.line = PubLine{};
  PubWordArt art;
  art.text = std::move(text);
  art.fontFamily = "Chiller";
  art.bold = true;
  shape.wordArt = art;
  return shape;
}

PubFill solid(PubColor color) {
  PubFill fill;
  fill.type = "solid";
  fill.color = color;
  return fill;
}

TEST(PubWordArt, BecomesATextFrameWithItsTextFontAndFillColour) {
  PubModel model = modelWithPage();
  // The text ends in a break, so a plain split at each break would give a third, empty paragraph
  // after House.
  model.pages[0].shapes.push_back(wordArt("Haunted\r\nHouse\r\n", solid({0.75, 0, 0, {}})));
  model.pages[0].shapes.push_back(wordArt("Second", solid({0, 0, 1, {}})));
  ImportReportBuilder builder;
  const PubMapping mapping = mapPublication(model, builder, "file.pub");
  const ImportReport report = builder.build();

  const Value items = pageItems(mapping);
  ASSERT_EQ(items.size(), 2u);  // no shape behind the text
  const Value& frame = items[0];
  EXPECT_EQ(frame["type"].asString(), "text");
  EXPECT_EQ(frame["x"].asNumber(), 100);
  EXPECT_EQ(frame["width"].asNumber(), 300);
  EXPECT_EQ(frame["height"].asNumber(), 60);
  EXPECT_EQ(frame["rotation"].asNumber(), 30);
  // The shape's fill moves to the text colour, so the frame itself must have none; otherwise the
  // text would sit on a box of its own colour.
  EXPECT_EQ(frame["fill"]["type"].asString(), "none");
  EXPECT_EQ(frame["verticalAlign"].asString(), "middle");

  // Frame and story point at each other: the frame's storyId finds the story, and the story's
  // frameIds must lead back to the same frame.
  const Value& story = mapping.doc["stories"][frame["storyId"].asString()];
  ASSERT_EQ(story["frameIds"].size(), 1u);
  EXPECT_EQ(story["frameIds"][0].asString(), frame["id"].asString());
  const Value& paragraphs = story["paragraphs"];
  ASSERT_EQ(paragraphs.size(), 2u);  // one per line, the trailing break dropped
  EXPECT_EQ(paragraphs[1]["runs"][0]["text"].asString(), "House");
  EXPECT_EQ(paragraphs[0]["props"]["align"].asString(), "center");
  const Value& run = paragraphs[0]["runs"][0];
  EXPECT_EQ(run["text"].asString(), "Haunted");
  EXPECT_EQ(run["props"]["fontFamily"].asString(), "Chiller");
  EXPECT_EQ(run["props"]["fontWeight"].asNumber(), 700);
  EXPECT_DOUBLE_EQ(run["props"]["color"]["r"].asNumber(), 0.75);
  EXPECT_DOUBLE_EQ(run["props"]["color"]["b"].asNumber(), 0);
  // Two lines in 60 pt: 25 pt each; 7 characters fit 300 pt at that size.
  EXPECT_DOUBLE_EQ(run["props"]["fontSize"].asNumber(), 25);

  const ReportEntry* entry = findEntry(report, "shape.wordArt");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->severity, ReportSeverity::Approx);
  EXPECT_EQ(entry->message,
            "WordArt was imported as plain text in a text frame; its shape and effects were "
            "removed.");
  // Two WordArt shapes were mapped, yet the report must hold a single entry with this code, so
  // repeats are folded together.
  std::size_t count = 0;
  for (const ReportEntry& e : report.entries)
    count += e.code == "shape.wordArt" ? 1 : 0;
  EXPECT_EQ(count, 1u);
}

TEST(PubWordArt, SizeAndColourFollowTheBoxAndFill) {
  PubFill gradient;
  gradient.type = "gradient";
  // The stop at 0 is listed second and is the green one. The expected green of 1.0 therefore
  // proves that stops are chosen by position; taking the first in the list would give blue and a
  // green of 0.
  gradient.stops = {{1, {0, 0, 1, {}}, 1}, {0, {0, 1, 0, {}}, 1}};
  PubFill none;
  struct Case {
    std::string text;
    PubFill fill;
    double size;  // in a 300 × 60 box, bold advance 0.62
    double green;
  };
  // The size is the smaller of two limits. By height, one line gets 60 / 1.2 = 50. By width, 40
  // letters at 0.62 each take 24.8 times the size, so 300 / 24.8 gives about 12.1. For "Hi" the
  // width would allow about 242, so the height decides.
  const Case cases[] = {
      {"Hi", solid({0, 0.5, 0, {}}), 50, 0.5},            // the height limits
      {std::string(40, 'W'), gradient, 300 / 24.8, 1.0},  // the width limits; first stop
      {"Hi", none, 50, 0.0},                              // no fill: the outline's black
  };
  for (const Case& c : cases) {
    PubModel model = modelWithPage();
    model.pages[0].shapes.push_back(wordArt(c.text, c.fill));
    ImportReportBuilder builder;
    const PubMapping mapping = mapPublication(model, builder, "file.pub");
    const Value& frame = pageItems(mapping)[0];
    const Value& run =
        mapping.doc["stories"][frame["storyId"].asString()]["paragraphs"][0]["runs"][0];
    EXPECT_NEAR(run["props"]["fontSize"].asNumber(), c.size, 1e-9) << c.text;
    EXPECT_DOUBLE_EQ(run["props"]["color"]["g"].asNumber(), c.green) << c.text;
  }
}

TEST(PubWordArt, HalloweenFlyerShowsItsWordArtText) {
  const std::filesystem::path path =
      std::filesystem::path(BRISLE_CORPUS_DIR) / "pub" / "aspose-halloween-flyer.pub";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no corpus";
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  const DocumentImportResult result = importPub(bytes, "aspose-halloween-flyer.pub");
  std::vector<std::string> texts;
  for (const model::Member& story : result.doc["stories"].members()) {
    for (const Value& paragraph : story.value["paragraphs"].elements()) {
      // Runs are joined first, so a word split over several runs still matches. The search below
      // compares whole paragraphs, not parts of them.
      std::string text;
      for (const Value& run : paragraph["runs"].elements())
        text += run["text"].asString();
      texts.push_back(text);
    }
  }
  for (const char* word : {"Haunted", "Halloween"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), word), texts.end()) << word;
  // An entry with this code would mean that some shape of the flyer had a geometry the import did
  // not recognise.
  bool unknown = false;
  for (const ReportEntry& entry : result.report.entries)
    unknown = unknown || entry.code == "shape.geometry.unknown";
  EXPECT_FALSE(unknown);
}

}  // namespace
}  // namespace brisle::import
