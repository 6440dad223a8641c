/*
 * Runs mapPublication over small hand-built models and checks the document, assets, inline objects
 * and report that come out. A test starts from modelWithPage, changes the fields it is about and
 * hands the model to Mapped, which does the mapping in its constructor; later changes to the model
 * have no effect on the result. Results are read from the document by key and index, and the
 * report is searched by code, so a test can check both the value that was chosen and whether the
 * loss was reported. Shapes refer to stories, images and inline shapes by number or id, and both
 * ends must be set up before mapping.
 */
#include "brisle/import/pub/pub_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brisle/model/items.h"
#include "brisle/model/json.h"
#include "brisle/model/styles.h"
#include "brisle/model/text.h"
#include "pub_map_fixtures.h"

namespace brisle::import {
namespace {

using model::Value;
using namespace test;

// Maps a model once and keeps the result beside its report. The order of the members matters: they
// are initialised as declared, so the builder exists before mapPublication writes to it, and the
// report is built only after the mapping has added its entries.
struct Mapped {
  ImportReportBuilder builder;
  PubMapping mapping;
  ImportReport report;
  explicit Mapped(const PubModel& model, std::string fileName = "file.pub")
      : mapping(mapPublication(model, builder, fileName)), report(builder.build()) {}
  bool has(const std::string& code) const { return findEntry(report, code) != nullptr; }
};

// One page size in points, with the paper and width it should map to and whether the size must be
// reported as invalid.
struct PageSizeCase {
  double width;
  double height;
  std::string paperId;
  double mappedWidth;
  bool invalid;
};

TEST(PubMapping, PageSizeFindsItsPaperOrFallsBackToA4) {
  // 612 × 792 pt is 8.5 × 11 inches, so it is found as US Letter, while 500 × 300 matches no paper
  // and stays as a custom size. A width of zero and one of 20000 are both refused, and the whole
  // page becomes A4, 595.28 pt wide, instead of keeping the good side.
  const std::vector<PageSizeCase> cases = {
      {612, 792, "us-letter", 612, false},
      {500, 300, "custom", 500, false},
      {0, 792, "iso-a4", 595.28, true},
      {20000, 100, "iso-a4", 595.28, true},
  };
  for (const auto& c : cases) {
    PubModel model = modelWithPage(c.width, c.height);
    Mapped mapped(model);
    const Value& setup = mapped.mapping.doc["setup"];
    EXPECT_EQ(setup["paperId"].asString(), c.paperId) << c.width;
    EXPECT_NEAR(setup["width"].asNumber(), c.mappedWidth, 0.01) << c.width;
    EXPECT_EQ(mapped.has("setup.pageSize.invalid"), c.invalid) << c.width;
  }
}

TEST(PubMapping, MarginsColumnsAndRowGuidesAreClampedAndPlaced) {
  PubModel model = modelWithPage(612, 792);
  // The last two margins arrive as inside and outside. 1000 is cut to 306, half of the 612 pt
  // width, and −5 is raised to 0.
  model.page.margins = {36, 36, 1000, -5};
  // The count of 500 is far above the limit and comes out as 64.
  model.page.columns = {500, 12};
  model.page.rows = {2, 10};
  Mapped mapped(model);
  const Value& setup = mapped.mapping.doc["setup"];
  EXPECT_EQ(setup["margins"]["inside"].asNumber(), 306);
  EXPECT_EQ(setup["margins"]["outside"].asNumber(), 0);
  EXPECT_EQ(setup["columns"]["count"].asNumber(), 64);
  // Row height (792 − 72 − 10) / 2 = 355: the gutter runs from 391 to 401.
  const Value& guides = mapped.mapping.doc["pages"][0]["guides"];
  // Two rows have one gutter between them, and each of its edges gives a guide: 36 + 355 = 391 and
  // 391 + 10 = 401.
  ASSERT_EQ(guides.size(), 2u);
  EXPECT_EQ(guides[0]["position"].asNumber(), 391);
  EXPECT_EQ(guides[1]["position"].asNumber(), 401);
  EXPECT_EQ(guides[0]["axis"].asString(), "y");
}

// A scheme colour, a fill that claims to come from it, and the colour space and tint the fill
// should get.
struct ColorCase {
  PubColor swatch;
  PubColor color;
  std::string space;
  double tint;  // 0 for none
};

TEST(PubMapping, SchemeColoursBecomeSwatchReferencesOrTints) {
  // A tint must move all channels the same share of the way to white. From (0, 0.5, 1), a tint of
  // 0.5 gives (0.5, 0.75, 1), which is the first case. The second is so close to the scheme colour
  // that it counts as the same. The third has less blue than the scheme colour, and the fourth is
  // darker than white, so no tint can reach them and they stay plain RGB.
  const std::vector<ColorCase> cases = {
      {{0, 0.5, 1, 0}, {0.5, 0.75, 1, 0}, "swatch", 0.5},
      {{0, 0.5, 1, 0}, {0.001, 0.502, 1, 0}, "swatch", 0},
      {{0, 0.5, 1, 0}, {0.2, 0.9, 0.3, 0}, "rgb", 0},
      {{1, 1, 1, 0}, {0.5, 0.5, 0.5, 0}, "rgb", 0},
  };
  for (const auto& c : cases) {
    PubModel model = modelWithPage();
    model.schemeColors.push_back({"Main", c.swatch});
    // The scheme entry and the fill carry the same slot; that link is what lets the fill become a
    // reference to the swatch.
    model.schemeColors.back().color.schemeSlot = 0;
    PubShape shape = shapeAt("shape", "1", 10, 10, 50, 50);
    shape.fill.type = "solid";
    shape.fill.color = c.color;
    shape.fill.color.schemeSlot = 0;
    model.pages[0].shapes.push_back(shape);
    Mapped mapped(model);
    const Value& color = pageItems(mapped.mapping)[0]["fill"]["color"];
    EXPECT_EQ(color["space"].asString(), c.space) << c.color.r;
    EXPECT_EQ(color["tint"].asNumber(), c.tint) << c.color.r;
    if (c.space == "swatch") {
      // Index 2 is the first scheme colour, as black and white take the first two places.
      EXPECT_EQ(color["id"], mapped.mapping.doc["swatches"][2]["id"]);
    }
  }
}

TEST(PubMapping, SwatchesKeepBlackAndWhiteThenTheScheme) {
  PubModel model = modelWithPage();
  model.schemeColors.push_back({"Main", {0.1, 0.2, 0.3, 0}});
  // A scheme colour without a name is named by its place, counted from 1, hence "Scheme colour 2"
  // below.
  model.schemeColors.push_back({"", {0, 0, 0, 1}});
  PubShape shape = shapeAt("shape", "1", 10, 10, 50, 50);
  shape.fill.type = "solid";
  // With two scheme colours, slot 7 refers to nothing. The fill then keeps its own RGB values and
  // the lost link is reported.
  shape.fill.color = {0.4, 0.4, 0.4, 7};  // no such slot
  model.pages[0].shapes.push_back(shape);
  Mapped mapped(model);
  const Value& swatches = mapped.mapping.doc["swatches"];
  ASSERT_EQ(swatches.size(), 4u);
  EXPECT_EQ(swatches[0]["id"].asString(), "sw_black");
  EXPECT_EQ(swatches[1]["id"].asString(), "sw_white");
  EXPECT_EQ(swatches[2]["name"].asString(), "Main");
  EXPECT_EQ(swatches[3]["name"].asString(), "Scheme colour 2");
  EXPECT_TRUE(mapped.has("color.scheme.missing"));
  EXPECT_EQ(pageItems(mapped.mapping)[0]["fill"]["color"]["space"].asString(), "rgb");
}

// The content rectangle is where the whole picture lies relative to its frame, so a cropped
// picture starts outside the frame and is larger than it.
TEST(PubMapping, PictureCropSetsTheContentRectangle) {
  struct CropCase {
    PubCrop crop;
    double x, width;
    std::string fit;
    bool invalid;
  };
  // The last fraction is the left side. With 0.1 cut away, the 90 pt frame shows 0.9 of the
  // picture, so the whole is 90 / 0.9 = 100 wide and starts at −10. In the third case 0.6 + 0.6 =
  // 1.2 would leave nothing to show, so the crop is reported and ignored, and the picture fills
  // the frame.
  const std::vector<CropCase> cases = {
      {{0, 0, 0, 0.1}, -10, 100, "none", false},
      {{0, 0, 0, 0}, 0, 90, "stretch", false},
      {{0, 0.6, 0, 0.6}, 0, 90, "stretch", true},
  };
  for (const auto& c : cases) {
    PubModel model = modelWithPage();
    PubShape picture = shapeAt("picture", "1", 0, 0, 90, 60);
    picture.crop = c.crop;
    model.pages[0].shapes.push_back(picture);
    Mapped mapped(model);
    const Value& item = pageItems(mapped.mapping)[0];
    EXPECT_NEAR(item["content"]["x"].asNumber(), c.x, 1e-9);
    EXPECT_NEAR(item["content"]["width"].asNumber(), c.width, 1e-9);
    EXPECT_EQ(item["fit"].asString(), c.fit);
    EXPECT_EQ(mapped.has("image.crop.invalid"), c.invalid);
    // None of these pictures has image data. The frame and its content rectangle are still mapped,
    // with a null asset and a report entry.
    EXPECT_TRUE(mapped.has("image.missing"));
    EXPECT_TRUE(item["assetId"].isNull());
  }
}

TEST(PubMapping, PicturesBecomeOneAssetEach) {
  PubModel model = modelWithPage();
  DecodedPicture png;
  png.id = "1";
  png.sourceType = "png";
  png.mime = "image/png";
  png.bytes = {1, 2, 3};
  png.pixelWidth = 4;
  png.pixelHeight = 3;
  // The key in the images map is what a shape's imageId refers to.
  model.images[1] = png;
  // Two shapes use the same image, which must be stored once and shared, not copied for each
  // shape.
  for (const char* id : {"1", "2"}) {
    PubShape picture = shapeAt("picture", id, 0, 0, 90, 60);
    picture.imageId = 1;
    model.pages[0].shapes.push_back(picture);
  }
  Mapped mapped(model);
  const Value& assets = mapped.mapping.doc["assets"];
  ASSERT_EQ(assets.size(), 1u);
  // Assets are an object keyed by id, not an array, so the first one is reached through its
  // members.
  const Value& asset = assets.members()[0].value;
  EXPECT_EQ(asset["name"].asString(), "image-1.png");
  EXPECT_EQ(asset["pixelWidth"].asNumber(), 4);
  EXPECT_EQ(pageItems(mapped.mapping)[1]["assetId"], asset["id"]);
  // The document holds just the description; the bytes are kept apart in the mapping's assets
  // under the same id.
  EXPECT_TRUE(mapped.mapping.assets.has(asset["id"].asString()));
}

// One chain cannot run from a master to a page here, so the mapping splits it: the master's frame
// keeps the text, and the page's frame gets an empty story of its own. Both stories must exist and
// differ, and the break is reported.
TEST(PubMapping, ChainAcrossMasterAndPageKeepsTheTextOnTheMaster) {
  PubModel model = modelWithPage();
  model.masters.push_back(PubModelMaster{"3", "Master A", {}, std::nullopt, {}});
  model.pages[0].masterId = "3";
  PubShape onMaster = shapeAt("text", "1", 0, 0, 100, 100);
  onMaster.storyId = 5;
  model.masters[0].shapes.push_back(onMaster);
  PubShape onPage = shapeAt("text", "2", 0, 0, 100, 100);
  onPage.storyId = 5;
  // Marks this frame as the later one in the chain of story 5.
  onPage.chainIndex = 1;
  model.pages[0].shapes.push_back(onPage);
  model.stories[5] = PubStory{5, {paragraph({run("Hello")})}, std::nullopt};
  Mapped mapped(model);
  const Value& doc = mapped.mapping.doc;
  const Value master = doc["masters"][0]["items"][0];
  const Value page = doc["pages"][0]["items"][0];
  EXPECT_EQ(doc["pages"][0]["masterId"], doc["masters"][0]["id"]);
  EXPECT_EQ(model::storyText(doc["stories"][master["storyId"].asString()]), "Hello");
  EXPECT_EQ(model::storyText(doc["stories"][page["storyId"].asString()]), "");
  EXPECT_NE(master["storyId"], page["storyId"]);
  EXPECT_TRUE(mapped.has("text.chain.masterPage"));
}

TEST(PubMapping, FramesOfOneStoryFollowTheirChainIndex) {
  PubModel model = modelWithPage();
  for (std::uint32_t i = 0; i < 3; ++i) {
    PubShape frame = shapeAt("text", std::to_string(i), 0, i * 100.0, 100, 90);
    frame.storyId = 9;
    // Frames are added in the reverse of their chain order: shape 0 gets index 2, shape 1 gets 1
    // and shape 2 gets 0. Following the order on the page would therefore give the wrong result.
    frame.chainIndex = 2 - i;
    model.pages[0].shapes.push_back(frame);
  }
  model.stories[9] = PubStory{9, {paragraph({run("a")})}, std::nullopt};
  // No frame shows story 10, so its text would vanish silently without the report entry checked at
  // the end.
  model.stories[10] = PubStory{10, {paragraph({run("unused")})}, std::nullopt};
  Mapped mapped(model);
  const Value items = pageItems(mapped.mapping);
  const Value& story = mapped.mapping.doc["stories"][items[0]["storyId"].asString()];
  ASSERT_EQ(story["frameIds"].size(), 3u);
  // The items keep their order on the page, so the head of the chain is the last item and the tail
  // is the first.
  EXPECT_EQ(story["frameIds"][0], items[2]["id"]);
  EXPECT_EQ(story["frameIds"][2], items[0]["id"]);
  EXPECT_TRUE(mapped.has("text.story.unused"));
}

TEST(PubMapping, LargeTablesAreCutAndCellsGetTheirParagraphs) {
  PubModel model = modelWithPage();
  PubShape big = shapeAt("table", "1", 0, 0, 100, 100);
  // 130 rows are two more than the 128 that are kept. The cells must be cut along with the row
  // heights, or the two would disagree.
  big.rowHeightsPt.assign(130, 2);
  big.colWidthsPt.assign(2, 50);
  model.pages[0].shapes.push_back(big);
  PubShape small = shapeAt("table", "2", 0, 300, 100, 40);
  small.rowHeightsPt = {20, 20};
  small.colWidthsPt = {100};
  small.storyId = 4;
  model.pages[0].shapes.push_back(small);
  // The text of a table is one story; the list of paragraph numbers divides it among the cells.
  // Here 0 and 1 give "A" to the first row and "B" to the second.
  model.stories[4] =
      PubStory{4, {paragraph({run("A")}), paragraph({run("B")})}, std::vector<std::size_t>{0, 1}};
  Mapped mapped(model);
  const Value items = pageItems(mapped.mapping);
  EXPECT_EQ(items[0]["rows"].size(), 128u);
  EXPECT_EQ(items[0]["cells"].size(), 128u);
  EXPECT_TRUE(mapped.has("table.truncated"));
  const Value& stories = mapped.mapping.doc["stories"];
  EXPECT_EQ(model::storyText(stories[items[1]["cells"][0][0]["storyId"].asString()]), "A");
  EXPECT_EQ(model::storyText(stories[items[1]["cells"][1][0]["storyId"].asString()]), "B");
  // Two cells and two pieces of text match, so no mismatch is reported.
  EXPECT_FALSE(mapped.has("table.cells"));
}

TEST(PubMapping, CellsCoveredByAMergeGetNoTextAndNoGridLines) {
  PubModel model = modelWithPage();
  PubShape table = shapeAt("table", "1", 0, 0, 90, 20);
  table.rowHeightsPt = {20};
  table.colWidthsPt = {30, 30, 30};
  // The first cell spans two columns, the second is covered by it and the third is an ordinary
  // cell.
  table.cells = {{PubTableCell{1, 2, false, {}}, PubTableCell{1, 1, true, {}}, PubTableCell{}}};
  table.storyId = 4;
  model.pages[0].shapes.push_back(table);
  // There are two pieces of text for three cells. The covered cell must be passed over when they
  // are handed out; otherwise "last" would land in it and the third cell would stay empty.
  model.stories[4] = PubStory{
      4, {paragraph({run("wide")}), paragraph({run("last")})}, std::vector<std::size_t>{0, 1}};
  Mapped mapped(model);
  const Value item = pageItems(mapped.mapping)[0];
  const Value& stories = mapped.mapping.doc["stories"];
  EXPECT_EQ(model::storyText(stories[item["cells"][0][0]["storyId"].asString()]), "wide");
  // A covered cell still has a story, an empty one, so the grid of cells stays complete.
  EXPECT_EQ(model::storyText(stories[item["cells"][0][1]["storyId"].asString()]), "");
  EXPECT_EQ(model::storyText(stories[item["cells"][0][2]["storyId"].asString()]), "last");
  EXPECT_EQ(item["cells"][0][0]["colSpan"].asNumber(), 2);
  EXPECT_FALSE(mapped.has("table.cells"));
  // Three columns have four vertical lines, counting both outer edges.
  ASSERT_EQ(item["borders"]["vertical"].size(), 4u);
  // No cell has a border here, and a line that is not drawn has a null colour.
  EXPECT_TRUE(item["borders"]["horizontal"][0]["color"].isNull());
}

TEST(PubMapping, StylesMergeNormalAndCutBasedOnLoops) {
  PubModel model = modelWithPage();
  auto style = [](std::string id, std::string name, Value basedOn, Value character) {
    return Value::object({{"id", id},
                          {"name", name},
                          {"basedOn", basedOn},
                          {"next", nullptr},
                          {"para", Value::object()},
                          {"char", character}});
  };
  // Styles 1 and 2 are each based on the other, so following basedOn would never end. Neither of
  // them leads to Normal.
  model.paragraphStyles =
      Value::object({{"0", style("0", "Normal", nullptr, Value::object({{"fontName", "Arial"}}))},
                     {"1", style("1", "One", "2", Value::object({{"sizePt", 14}}))},
                     {"2", style("2", "Two", "1", Value::object())}});
  model.defaultParagraphStyleId = "0";
  Mapped mapped(model);
  const Value& doc = mapped.mapping.doc;
  const Value& styles = doc["paragraphStyles"];
  ASSERT_EQ(styles.size(), 3u);
  EXPECT_EQ(styles["ps_normal"]["char"]["fontFamily"].asString(), "Arial");
  // The input gives no size for Normal, so the mapping fills in 10.
  EXPECT_EQ(styles["ps_normal"]["char"]["fontSize"].asNumber(), 10);
  EXPECT_EQ(doc["defaultParagraphStyleId"].asString(), "ps_normal");
  EXPECT_TRUE(mapped.has("style.basedOn.cycle"));
  // Once the loop is cut, the styles all lead back to Normal. Asking for the chain also shows that
  // walking basedOn now comes to an end.
  for (const auto& member : styles.members()) {
    const auto chain = model::paragraphStyleChain(doc, Value(member.key));
    EXPECT_EQ(chain.front()["id"].asString(), "ps_normal") << member.key;
    EXPECT_EQ(member.value["para"]["composer"].asString(), "greedy");
  }
}

TEST(PubMapping, RunsBecomeTheirTextFieldsAndFormatting) {
  PubModel model = modelWithPage();
  PubShape frame = shapeAt("text", "1", 0, 0, 100, 100);
  frame.storyId = 1;
  model.pages[0].shapes.push_back(frame);
  // The three properties each lose or change something: the double underline becomes a plain one
  // and is reported, bold becomes weight 700, and 5000 pt is cut to 1638.
  Value underlined = run("u").with(
      "props", Value::object({{"underline", "double"}, {"bold", true}, {"sizePt", 5000}}));
  Value page = run("#").with("field", "pageNumber");
  Value other = run("Name").with("field", "other");
  model.stories[1] = PubStory{1, {paragraph({run("a\r\nb\rc"), page, other, underlined})}, {}};
  Mapped mapped(model);
  const Value& story =
      mapped.mapping.doc["stories"][pageItems(mapped.mapping)[0]["storyId"].asString()];
  const Value& runs = story["paragraphs"][0]["runs"];
  ASSERT_EQ(runs.size(), 4u);
  // Line breaks inside a run become U+2028. The pair \r\n counts as one break, so the text has two
  // separators, not three.
  EXPECT_EQ(runs[0]["text"].asString(), "a\u2028b\u2028c");
  EXPECT_EQ(runs[1]["field"].asString(), "pageNumber");
  // A page number takes the model's fixed placeholder in place of the text that was read.
  EXPECT_EQ(runs[1]["text"].asString(), model::FIELD_TEXT);
  EXPECT_EQ(runs[2]["text"].asString(), "Name");
  // A field of another kind has no counterpart, so it stays as the plain text it last showed and
  // is reported.
  EXPECT_FALSE(runs[2].has("field"));
  EXPECT_EQ(runs[3]["props"]["underline"], Value(true));
  EXPECT_EQ(runs[3]["props"]["fontWeight"].asNumber(), 700);
  EXPECT_EQ(runs[3]["props"]["fontSize"].asNumber(), 1638);
  EXPECT_TRUE(mapped.has("text.field.other"));
  EXPECT_TRUE(mapped.has("text.underline.double"));
}

TEST(PubMapping, ParagraphPropertiesAreConverted) {
  PubModel model = modelWithPage();
  PubShape frame = shapeAt("text", "1", 0, 0, 100, 100);
  frame.storyId = 1;
  model.pages[0].shapes.push_back(frame);
  // Tab positions come in measured from the edge of the frame but go out measured from the left
  // indent: 72 − 18 = 54. The stop at 10 would end up at −8.
  Value tabs = Value::array({Value::object({{"position", 72}, {"align", "right"}, {"leader", ""}}),
                             Value::object({{"position", 10}, {"align", "left"}, {"leader", ""}})});
  Value props = Value::object(
      {{"align", "distribute"},
       {"leftIndentPt", 18},
       {"tabStops", tabs},
       {"lineSpacing", Value::object({{"mode", "lines"}, {"value", 1000}})},
       {"list", Value::object({{"type", "number"}, {"format", "lowerRoman"}, {"indentPt", 9}})}});
  model.stories[1] = PubStory{1, {paragraph({run("x")}, props)}, {}};
  Mapped mapped(model);
  const Value& para =
      mapped.mapping.doc["stories"][pageItems(mapped.mapping)[0]["storyId"].asString()]
                        ["paragraphs"][0]["props"];
  EXPECT_EQ(para["align"].asString(), "justifyAll");
  EXPECT_EQ(para["indentStart"].asNumber(), 18);
  ASSERT_EQ(para["tabStops"].size(), 1u);  // the stop left of the indent is dropped
  EXPECT_EQ(para["tabStops"][0]["position"].asNumber(), 54);
  EXPECT_EQ(para["tabStops"][0]["align"].asString(), "end");
  // A spacing of 1000 lines is cut to 100.
  EXPECT_EQ(para["lineSpacing"]["value"].asNumber(), 100);
  EXPECT_EQ(para["list"]["format"].asString(), "lower-roman");
  EXPECT_EQ(para["list"]["indent"].asNumber(), 9);
}

// A document needs a page, so an empty publication gets one, placed on the first master, and the
// addition is reported.
TEST(PubMapping, APublicationWithoutPagesGetsOneEmptyPage) {
  PubModel model = modelWithPage();
  model.pages.clear();
  model.masters.push_back(PubModelMaster{"3", "", {}, std::nullopt, {}});
  // There is no title in the model, so it is taken from the file name without its folders and
  // extension, whatever the case of the extension.
  Mapped mapped(model, "/some/folder/Brochure.PUB");
  const Value& doc = mapped.mapping.doc;
  ASSERT_EQ(doc["pages"].size(), 1u);
  EXPECT_EQ(doc["pages"][0]["masterId"], doc["masters"][0]["id"]);
  EXPECT_EQ(doc["masters"][0]["name"].asString(), "Master");
  EXPECT_TRUE(mapped.has("document.noPages"));
  EXPECT_EQ(doc["meta"]["title"].asString(), "Brochure");
  // With no text to count, the language falls back to en-GB, and the units to millimetres.
  EXPECT_EQ(doc["meta"]["lang"].asString(), "en-GB");
  EXPECT_EQ(doc["units"].asString(), "mm");
}

TEST(PubMapping, TheMostUsedLanguageBecomesThePublicationsOwn) {
  PubModel model = modelWithPage();
  PubShape frame = shapeAt("text", "1", 0, 0, 100, 100);
  frame.storyId = 1;
  model.pages[0].shapes.push_back(frame);
  model.meta.title = "  Menu ";
  // The languages are weighed by their amount of text: 11 characters of en-US against 4 of es-ES.
  // Each has one run, so counting runs would give a tie.
  model.stories[1] =
      PubStory{1,
               {paragraph({run("Hello there").with("props", Value::object({{"lang", "en-US"}})),
                           run("Hola").with("props", Value::object({{"lang", "es-ES"}}))})},
               {}};
  Mapped mapped(model);
  const Value& doc = mapped.mapping.doc;
  EXPECT_EQ(doc["meta"]["title"].asString(), "Menu");
  EXPECT_EQ(doc["meta"]["lang"].asString(), "en-US");
  // The page size is the same as in the test above, which gave millimetres for en-GB; here en-US
  // brings inches.
  EXPECT_EQ(doc["units"].asString(), "in");
  const Value& runs =
      doc["stories"][pageItems(mapped.mapping)[0]["storyId"].asString()]["paragraphs"][0]["runs"];
  // A run in the publication's own language needs no mark, so only the Spanish one keeps its
  // language.
  EXPECT_FALSE(runs[0]["props"].has("lang"));
  EXPECT_EQ(runs[1]["props"]["lang"].asString(), "es-ES");
}

TEST(PubMapping, RotatedGroupsPassTheirTurnToTheirChildren) {
  PubModel model = modelWithPage();
  PubShape group = shapeAt("group", "1", 0, 0, 100, 100);
  group.rotation = 90;
  // The child is placed as if the group were not turned; the mapping has to apply the turn to it.
  group.children.push_back(shapeAt("shape", "2", 0, 40, 20, 20));  // centre (10, 50)
  model.pages[0].shapes.push_back(group);
  Mapped mapped(model);
  const Value item = pageItems(mapped.mapping)[0];
  ASSERT_EQ(item["type"].asString(), "group");
  EXPECT_EQ(item["angle"].asNumber(), 90);
  // The group keeps its angle as information, but its rotation must be 0, because the children
  // already carry the turn and would otherwise be turned twice.
  EXPECT_EQ(item["rotation"].asNumber(), 0);
  const Value& child = item["children"][0];
  // Turned clockwise about (50, 50), the centre moves to (50, 10).
  EXPECT_NEAR(child["x"].asNumber(), 40, 1e-9);
  EXPECT_NEAR(child["y"].asNumber(), 0, 1e-9);
  EXPECT_EQ(child["rotation"].asNumber(), 90);
}

TEST(PubMapping, UnequalBordersBecomeOneLinePerSide) {
  PubModel model = modelWithPage();
  PubShape frame = shapeAt("text", "1", 10, 20, 100, 50);
  frame.name = "Box";
  // Sides 0 and 2 are the top and the bottom. The other two have no line, so one stroke around the
  // frame could not show this border.
  frame.borders[0] = PubLine{};
  frame.borders[2] = PubLine{};
  frame.borders[2]->width = 3;
  model.pages[0].shapes.push_back(frame);
  Mapped mapped(model);
  const Value items = pageItems(mapped.mapping);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1]["name"].asString(), "Box border (top)");
  EXPECT_EQ(items[1]["y"].asNumber(), 20);
  EXPECT_EQ(items[1]["width"].asNumber(), 100);
  EXPECT_EQ(items[2]["name"].asString(), "Box border (bottom)");
  // The bottom line lies at the frame's top plus its height, 20 + 50 = 70.
  EXPECT_EQ(items[2]["y"].asNumber(), 70);
  EXPECT_EQ(items[2]["stroke"]["width"].asNumber(), 3);
  // The frame must lose its own stroke, or the border would be drawn a second time.
  EXPECT_TRUE(items[0]["stroke"]["color"].isNull());
  EXPECT_TRUE(mapped.has("border.sides"));
}

TEST(PubMapping, InlinePicturesAreListedAndReserveTheirLine) {
  PubModel model = modelWithPage();
  PubShape frame = shapeAt("text", "1", 100, 100, 200, 300);
  frame.storyId = 1;
  frame.insetsPt = {5, 5, 5, 5};
  model.pages[0].shapes.push_back(frame);
  // Inline shapes are kept apart from the pages and found by the id that the run names.
  model.inlineShapes["7"] = shapeAt("shape", "7", 0, 0, 50, 40);
  Value anchor = run("\uFFFC").with("inlineShapeId", "7");
  // There is no inline shape 8. The run must be dropped with a report entry and must not stop
  // shape 7 from being placed.
  Value missing = run("\uFFFC").with("inlineShapeId", "8");
  model.stories[1] =
      PubStory{1, {paragraph({run("Text")}), paragraph({anchor, run(" "), missing})}, {}};
  Mapped mapped(model);
  ASSERT_EQ(mapped.mapping.inlineObjects.size(), 1u);
  const Value& object = mapped.mapping.inlineObjects[0];
  EXPECT_EQ(object["para"].asNumber(), 1);
  // The offset counts characters within the paragraph; the anchor is the first thing in it.
  EXPECT_EQ(object["offset"].asNumber(), 0);
  // Apart from the anchors the paragraph holds just a space, so its line can be given over to the
  // picture.
  EXPECT_TRUE(object["reserved"].asBool());
  EXPECT_EQ(object["width"].asNumber(), 50);
  const Value items = pageItems(mapped.mapping);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1]["id"], object["itemIds"][0]);
  // The shape becomes an item of the page at the frame's inner corner, 100 + 5 = 105 both ways,
  // although its paragraph is the second. Its real place in the text is recorded by the paragraph
  // and offset of the inline object.
  EXPECT_EQ(items[1]["x"].asNumber(), 105);
  EXPECT_EQ(items[1]["y"].asNumber(), 105);
  const Value& para = mapped.mapping.doc["stories"][object["storyId"].asString()]["paragraphs"][1];
  EXPECT_EQ(para["props"]["lineSpacing"]["mode"].asString(), "exact");
  // An exact line spacing equal to the shape's height of 40 keeps the following text clear of it.
  EXPECT_EQ(para["props"]["lineSpacing"]["value"].asNumber(), 40);
  EXPECT_TRUE(mapped.has("text.inline"));
  EXPECT_TRUE(mapped.has("text.inline.missing"));
}

// A text frame that is not a rectangle is split in two: a shape behind that takes the outline and
// the fill, and a text box in front without a fill.
TEST(PubMapping, ShapedAndTurnedTextBoxes) {
  PubModel model = modelWithPage();
  PubShape frame = shapeAt("text", "1", 100, 100, 200, 100);
  frame.geometry.kind = "ellipse";
  frame.textRotation = 90;
  frame.autoFit = "bestFit";
  frame.fill.type = "gradient";
  frame.fill.shape = "path";
  frame.fill.stops = {{0, {1, 0, 0, std::nullopt}, 1}, {1, {0, 0, 1, std::nullopt}, 1}};
  model.pages[0].shapes.push_back(frame);
  Mapped mapped(model);
  const Value items = pageItems(mapped.mapping);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]["name"].asString(), "Text box (shape)");
  EXPECT_EQ(items[0]["geometry"]["kind"].asString(), "ellipse");
  EXPECT_EQ(items[0]["fill"]["type"].asString(), "radial");
  const Value& text = items[1];
  EXPECT_EQ(text["fill"]["type"].asString(), "none");
  // Text turned by 90° needs a box with its sides swapped that is turned about the same centre.
  // The centre is (200, 150) and the new size 100 × 200, so the corner is at (150, 50).
  EXPECT_EQ(text["x"].asNumber(), 150);
  EXPECT_EQ(text["y"].asNumber(), 50);
  EXPECT_EQ(text["width"].asNumber(), 100);
  EXPECT_EQ(text["height"].asNumber(), 200);
  EXPECT_EQ(text["rotation"].asNumber(), 90);
  EXPECT_EQ(text["autoFit"].asString(), "shrink");
  // These three are approximations, so each must leave an entry in the report.
  for (const char* code : {"text.shape", "text.autofit.bestFit", "fill.gradient.shape"})
    EXPECT_TRUE(mapped.has(code)) << code;
}

TEST(PubMapping, TextBoxesInlineInTextGetTheirOwnStories) {
  PubModel model = modelWithPage();
  PubShape frame = shapeAt("text", "1", 0, 0, 300, 300);
  frame.storyId = 1;
  model.pages[0].shapes.push_back(frame);
  // Its position of (500, 500) has no meaning inside text and must not reach the result.
  PubShape inner = shapeAt("text", "7", 500, 500, 50, 20);
  inner.storyId = 2;
  model.inlineShapes["7"] = inner;
  model.stories[1] = PubStory{
      1,
      {paragraph({run("Before "), run("\uFFFC").with("inlineShapeId", "7"), run(" after")})},
      {}};
  model.stories[2] = PubStory{2, {paragraph({run("Inner")})}, {}};
  Mapped mapped(model);
  const Value items = pageItems(mapped.mapping);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_NEAR(items[1]["x"].asNumber(), 7.2, 1e-9);  // the outer frame's inner corner
  EXPECT_NEAR(items[1]["y"].asNumber(), 3.6, 1e-9);
  EXPECT_EQ(items[1]["wrap"]["mode"].asString(), "none");
  const Value& stories = mapped.mapping.doc["stories"];
  EXPECT_EQ(model::storyText(stories[items[1]["storyId"].asString()]), "Inner");
  // The anchor character is taken out of the text, which leaves the spaces on both sides of it
  // next to each other.
  EXPECT_EQ(model::storyText(stories[items[0]["storyId"].asString()]), "Before  after");
  ASSERT_EQ(mapped.mapping.inlineObjects.size(), 1u);
  // The object is found again by its offset, the 7 characters of "Before ".
  EXPECT_EQ(mapped.mapping.inlineObjects[0]["offset"].asNumber(), 7);
  // Text shares the line with the box, so the line is not set aside for it, unlike that of the
  // picture in the test on inline pictures.
  EXPECT_FALSE(mapped.mapping.inlineObjects[0]["reserved"].asBool());
  // Story 2 is shown only by the inline box, and that has to count as a use.
  EXPECT_FALSE(mapped.has("text.story.unused"));
}

TEST(PubMapping, DamagedNumbersAreClampedNotPassedOn) {
  PubModel model = modelWithPage();
  // One kind of damage for each number: x is not a number and becomes 0, y and the height are cut
  // to 100000, and the negative width becomes 0.
  PubShape shape = shapeAt("shape", "1", std::nan(""), 1e9, -5, 1e12);
  // Angles are brought into the range of one full turn, so −90 becomes 270.
  shape.rotation = -90;
  shape.opacity = 7;
  // A path without commands has no outline to draw, so the shape falls back to a rectangle and is
  // reported.
  shape.geometry.kind = "path";  // no commands
  model.pages[0].shapes.push_back(shape);
  PubShape unknown = shapeAt("hologram", "2", 0, 0, 1, 1);
  model.pages[0].shapes.push_back(unknown);
  Mapped mapped(model);
  const Value items = pageItems(mapped.mapping);
  // The shape of unknown type is left out and reported, while the damaged one beside it is kept.
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]["x"].asNumber(), 0);
  EXPECT_EQ(items[0]["y"].asNumber(), 100000);
  EXPECT_EQ(items[0]["width"].asNumber(), 0);
  EXPECT_EQ(items[0]["height"].asNumber(), 100000);
  EXPECT_EQ(items[0]["rotation"].asNumber(), 270);
  EXPECT_EQ(items[0]["opacity"].asNumber(), 1);
  EXPECT_EQ(items[0]["geometry"]["kind"].asString(), "rect");
  EXPECT_TRUE(mapped.has("shape.geometry"));
  EXPECT_TRUE(mapped.has("shape.unknown"));
}

}  // namespace
}  // namespace brisle::import

namespace brisle::import {
namespace {

// The mapped props of the one paragraph of a one-frame story.
Value mappedParagraphProps(const Value& runProps, const Value& paragraphProps) {
  PubModel model = modelWithPage();
  PubShape frame = shapeAt("text", "1", 0, 0, 100, 100);
  frame.storyId = 1;
  model.pages[0].shapes.push_back(frame);
  model.stories[1] =
      PubStory{1, {paragraph({run("Text").with("props", runProps)}, paragraphProps)}, {}};
  // The mapped document lives only as long as this local, so the props are returned by value.
  Mapped mapped(model);
  return mapped.mapping
      .doc["stories"][pageItems(mapped.mapping)[0]["storyId"].asString()]["paragraphs"][0]["props"];
}

// The factor that keeps a line's height the same once the gap is gone depends on the family of the
// run's font, so the cases differ in the family as well as in the spacing.
TEST(PubMapping, SpacingInLinesLeavesOutTheLineGapOfKnownFamilies) {
  struct Case {
    const char* family;
    const char* spacing;  // Publisher's, as JSON; empty for none (one line)
    const char* mode;
    double value;
  };
  // The share of a full line that remains without its gap, the third figure: 1.1172 / 1.1499,
  // about 0.972. A spacing of 0.85 lines in Arial thus becomes about 0.826.
  const double arial = (0.9053 + 0.2119) / (0.9053 + 0.2119 + 0.0327);
  const double times = (0.8911 + 0.2163) / (0.8911 + 0.2163 + 0.0425);
  const Case cases[] = {
      {"Arial", "", "multiple", arial},
      {"Arial", R"({"mode": "lines", "value": 0.85})", "multiple", 0.85 * arial},
      {"Times New Roman", R"({"mode": "lines", "value": 2})", "multiple", 2 * times},
      {"Calibri", R"({"mode": "lines", "value": 1.5})", "multiple", 1.5},  // no gap to leave out
      {"No Such Family", R"({"mode": "lines", "value": 1.5})", "multiple", 1.5},
      {"Arial", R"({"mode": "points", "value": 14})", "exact", 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.family) + " " + c.spacing);
    Value props = Value::object();
    // Without a spacing the property is left out altogether, which tests that the default of one
    // line is corrected for the gap too.
    if (*c.spacing) props = props.with("lineSpacing", model::parseJson(c.spacing));
    const Value mapped = mappedParagraphProps(Value::object({{"fontName", c.family}}), props);
    EXPECT_EQ(mapped["lineSpacing"]["mode"].asString(), c.mode);
    EXPECT_NEAR(mapped["lineSpacing"]["value"].asNumber(), c.value, 1e-9);
  }
}

// There is no underline for words only, so the run is split at its spaces and the underline is set
// on the words alone.
TEST(PubMapping, WordUnderlinesLeaveTheSpacesPlain) {
  PubModel model = modelWithPage();
  PubShape frame = shapeAt("text", "1", 0, 0, 100, 100);
  frame.storyId = 1;
  model.pages[0].shapes.push_back(frame);
  model.stories[1] = PubStory{
      1,
      {paragraph({run("two  words").with("props", Value::object({{"underline", "words"}}))})},
      {}};
  Mapped mapped(model);
  const Value& runs =
      mapped.mapping.doc["stories"][pageItems(mapped.mapping)[0]["storyId"].asString()]
                        ["paragraphs"][0]["runs"];
  ASSERT_EQ(runs.size(), 3u);
  // The two spaces stay together in one run, and joining the three texts gives the original back.
  const char* texts[] = {"two", "  ", "words"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(runs[i]["text"].asString(), texts[i]);
    EXPECT_EQ(runs[i]["props"]["underline"].asBool(), i != 1);
  }
  // The split shows exactly what was asked for, so nothing is reported.
  EXPECT_FALSE(mapped.has("text.underline.words"));
}

TEST(PubMapping, RecolouredPicturesBecomeTintsOfTheColour) {
  PubModel model = modelWithPage();
  DecodedPicture svg;
  svg.id = "1";
  svg.sourceType = "wmf";
  svg.mime = "image/svg+xml";
  // Covers both ends of the scale and a middle grey, and both a fill and a stroke, since each has
  // to be recoloured.
  const std::string text =
      R"(<svg><path fill="#000000" stroke="#ffffff"/><path fill="#808080"/></svg>)";
  // The image is stored as bytes even though it is text, and the recoloured result is compared as
  // text again below.
  svg.bytes.assign(text.begin(), text.end());
  model.images[1] = svg;
  PubShape picture = shapeAt("picture", "1", 0, 0, 90, 60);
  picture.imageId = 1;
  picture.recolor = PubColor{1, 0, 0, std::nullopt};
  model.pages[0].shapes.push_back(picture);
  Mapped mapped(model);
  const std::string assetId = pageItems(mapped.mapping)[0]["assetId"].asString();
  const model::SharedBytes bytes = mapped.mapping.assets.get(assetId);
  ASSERT_TRUE(bytes);
  // Black takes the colour, white stays white, grey becomes a light tint.
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()),
            R"(<svg><path fill="#ff0000" stroke="#ffffff"/><path fill="#ff8080"/></svg>)");
  // The colours could be rewritten in the image itself, so no loss is reported.
  EXPECT_FALSE(mapped.has("image.recolor"));
}

}  // namespace
}  // namespace brisle::import

namespace brisle::import {
namespace {

TEST(PubMapping, ShadowsOfPicturesAndShapesAreDrawnBehindThem) {
  PubModel model = modelWithPage();
  DecodedPicture svg;
  svg.id = "1";
  svg.sourceType = "wmf";
  svg.mime = "image/svg+xml";
  const std::string text = R"(<svg><path fill="#ff0000"/></svg>)";
  svg.bytes.assign(text.begin(), text.end());
  model.images[1] = svg;
  PubShape picture = shapeAt("picture", "1", 10, 20, 90, 60);
  picture.imageId = 1;
  PubShape square = shapeAt("shape", "2", 200, 20, 50, 50);
  square.fill = PubFill{};
  square.fill.type = "solid";
  square.fill.color = PubColor{0, 0, 1, std::nullopt};
  // Both shapes get the same shadow, and it is set before push_back because the page receives a
  // copy.
  for (PubShape* shape : {&picture, &square}) {
    shape->effects = {"shadow"};
    shape->shadowColor = PubColor{0, 0, 0, std::nullopt};
    shape->shadowOpacity = 0.5;
    shape->shadowDx = 3;
    shape->shadowDy = 4;
    model.pages[0].shapes.push_back(*shape);
  }
  Mapped mapped(model);
  const Value items = pageItems(mapped.mapping);
  // Each shape gives two items, the shadow first. Later items lie in front, so this order keeps
  // the shadow behind its own shape.
  ASSERT_EQ(items.size(), 4u);
  // The shadows are at 0 and 2, each followed by the shape it belongs to.
  for (std::size_t i : {0u, 2u}) {
    const Value& shadow = items[i];
    const Value& shape = items[i + 1];
    EXPECT_NE(shadow["name"].asString().find("(shadow)"), std::string::npos);
    // The shadow is its shape moved by the given distance, so it is compared with the shape and
    // not with fixed numbers.
    EXPECT_NEAR(shadow["x"].asNumber(), shape["x"].asNumber() + 3, 1e-9);
    EXPECT_NEAR(shadow["y"].asNumber(), shape["y"].asNumber() + 4, 1e-9);
    EXPECT_NEAR(shadow["opacity"].asNumber(), 0.5, 1e-9);
    // The shadow is an item in its own right and must not share the id of the shape it was made
    // from.
    EXPECT_NE(shadow["id"], shape["id"]);
  }
  // The picture's shadow is its silhouette in the shadow's colour.
  const model::SharedBytes silhouette = mapped.mapping.assets.get(items[0]["assetId"].asString());
  ASSERT_TRUE(silhouette);
  EXPECT_EQ(std::string(silhouette->begin(), silhouette->end()),
            R"(<svg><path fill="#000000"/></svg>)");
  // The square needs no image; its shadow is a shape with a solid fill.
  EXPECT_EQ(items[2]["fill"]["type"].asString(), "solid");
  EXPECT_FALSE(mapped.has("effect.shadow"));
}

}  // namespace
}  // namespace brisle::import
