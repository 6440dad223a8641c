/*
 * Tests how buildPubModel turns an opened Publisher file into pages, masters, scratch and inline
 * shapes, colours, fonts, pictures and stories. Small helpers describe chunks, buildContents
 * encodes them, and drawn() makes the matching drawing shapes; Built then packs the streams into a
 * compound file, opens it and builds the model. What joins the layers is a chunk's index in the
 * buildContents list: pages refer to it, the drawing repeats it as its sequence, and the model
 * gives it back as a decimal id. Inserting a chunk therefore shifts the numbers of those after it.
 */
#include "brisle/import/pub/pub_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "../compound/compound_builder.h"
#include "../pub_drawing/escher_builder.h"
#include "brisle/import/images/png_encoder.h"
#include "contents_builder.h"

namespace brisle::import {
namespace {

using namespace testing;
namespace e = test;

constexpr std::uint32_t DOCUMENT = 68, PAGE = 67, SHAPE = 1, PALETTE = 92, FONTS = 108;
// EMU per point: 914,400 to the inch divided by 72.
constexpr std::int32_t PT = 12700;

// Members are built in the order declared, and budget takes report by reference, so report has to
// stay above it.
struct Built {
  ImportReportBuilder report;
  ImportBudget budget{report};
  std::optional<PubFile> file;
  PubModel model;

  // An empty drawing leaves the Escher stream out altogether. The text stream is written even for
  // tests without text, by default as 300 zero bytes, since a file lacking it is refused as
  // notPub.
  Built(Bytes contents, Bytes drawing, Bytes text = Bytes(300, 0)) {
    std::vector<CompoundStreamSpec> streams = {{"Contents", std::move(contents)},
                                               {"Quill/QuillSub/CONTENTS", std::move(text)}};
    if (!drawing.empty()) streams.push_back({"Escher/EscherStm", std::move(drawing)});
    bytes = buildCompound(streams).bytes;
    file.emplace(openPubFile(bytes, report, budget));
    model = buildPubModel(*file, report, budget);
  }
  // Gives the first entry with that code, or nullptr. Each call rebuilds the report into the same
  // member, so a pointer from an earlier call must not be used after the next one.
  const ReportEntry* entry(const std::string& code) {
    built = report.build();
    for (const auto& e : built.entries) {
      if (e.code == code) return &e;
    }
    return nullptr;
  }

 private:
  Bytes bytes;
  ImportReport built;
};

// Optional arguments that are not given leave their block out. Block 2 lists the shapes, 16 holds
// the kind, 13 the index of the master and 5 the origin in EMU.
ChunkSpec page(std::vector<std::uint32_t> shapes, std::optional<std::uint32_t> kind,
               std::optional<std::uint32_t> master = std::nullopt,
               std::optional<std::pair<std::int32_t, std::int32_t>> origin = std::nullopt) {
  std::vector<BlockSpec> list;
  for (auto shape : shapes)
    list.push_back(refBlock(0, shape));
  ChunkSpec chunk{PAGE, {listBlock(2, list, 0xA0)}};
  if (kind) chunk.blocks.push_back(u32Block(16, *kind));
  if (master) chunk.blocks.push_back({13, 0x68, *master});
  if (origin) {
    chunk.blocks.push_back(listBlock(5, {u32Block(1, static_cast<std::uint32_t>(origin->first)),
                                         u32Block(2, static_cast<std::uint32_t>(origin->second))}));
  }
  return chunk;
}

// A page of kind 3 with a name in block 14 and a description in block 15. The model shows the
// description and falls back to the name when it is empty.
ChunkSpec masterPage(std::vector<std::uint32_t> shapes, std::u16string name,
                     std::u16string description) {
  ChunkSpec chunk = page(std::move(shapes), 3);
  chunk.blocks.push_back(stringBlock(14, std::move(name)));
  chunk.blocks.push_back(stringBlock(15, std::move(description)));
  return chunk;
}

ChunkSpec document(std::vector<std::uint32_t> pages, std::uint32_t widthEmu,
                   std::uint32_t heightEmu) {
  std::vector<BlockSpec> list;
  for (auto p : pages)
    list.push_back(refBlock(0, p));
  return {
      DOCUMENT,
      {listBlock(18, {u32Block(1, widthEmu), u32Block(2, heightEmu)}), listBlock(2, list, 0xA0)}};
}

// A missing colour becomes a slot without a colour block, so later colours keep their position,
// which is their slot number.
ChunkSpec palette(std::vector<std::optional<std::uint32_t>> colors) {
  std::vector<BlockSpec> slots;
  for (const auto& c : colors)
    slots.push_back(c ? listBlock(0, {u32Block(1, *c)}) : BlockSpec{0, 0x78});
  return {PALETTE, {listBlock(2, slots, 0xA0)}};
}

// A drawing shape joined to `sequence`, anchored in EMU from the page centre.
Bytes drawn(std::uint32_t sequence, std::int32_t left, std::int32_t top,
            std::vector<e::Prop> props = {}) {
  // Shapes are 72 by 36 points, one inch by half an inch. The sequence in the client data must be
  // the index of the shape's chunk.
  return e::container(
      0xF004, {e::fsp(1, 2000 + sequence, 0xA00), e::opt(props),
               e::clientAnchor(left, top, left + 72 * PT, top + 36 * PT), e::clientData(sequence)});
}

std::vector<std::string> ids(const std::vector<PubShape>& shapes) {
  std::vector<std::string> out;
  for (const auto& shape : shapes)
    out.push_back(shape.id);
  return out;
}

TEST(PubModel, PagesMastersInlineAndScratchShapes) {
  const std::uint32_t width = 612 * PT, height = 792 * PT;
  // Chunk 3 names chunk 7 as its master, which exists but is a shape, so the page must end up
  // without one. Chunk 10 carries an object number in block 15 and becomes inline, while chunk 11
  // has none and goes to the scratch area.
  Bytes contents = buildContents({
      document({1, 2, 3, 4, 5, 6}, width, height),              // 0
      masterPage({7}, u"A", u"Master Page A"),                  // 1
      page({8, 9}, 5, 1, {{0, 0}}),                             // 2
      page({}, 5, 7, {{static_cast<std::int32_t>(width), 0}}),  // 3: its "master" is a shape
      page({10}, 0),                                            // 4: inline objects
      page({11}, 0, std::nullopt, {{-100 * PT, 50 * PT}}),      // 5: scratch area
      page({}, 0),                                              // 6: empty
      {SHAPE, {}},                                              // 7
      {SHAPE, {}},                                              // 8
      {SHAPE, {}},                                              // 9
      {SHAPE, {u32Block(15, 33)}},                              // 10
      {SHAPE, {}},                                              // 11
      palette({0x0000FF, 0x00FF00, 0xFF0000, 0, 0, 0, 0, 0}),   // 12
      {FONTS,
       {listBlock(2,
                  {listBlock(0, {stringBlock(4, u"Arial")}),
                   listBlock(0, {stringBlock(4, u"Fancy"), rawBlock(12, Bytes(64, 1))})},
                  0xA0)}},
  });
  // Drawing order puts 9 before 8, against the page's list.
  Built b(std::move(contents), e::drawingStream({drawn(7, 0, 0), drawn(9, 0, 0), drawn(8, 0, 0),
                                                 drawn(10, 0, 0), drawn(11, 0, 0)}));
  const PubModel& m = b.model;

  EXPECT_EQ(m.publisherVersion, "2002+");
  ASSERT_EQ(m.masters.size(), 1u);
  EXPECT_EQ(m.masters[0].id, "1");
  EXPECT_EQ(m.masters[0].name, "Master Page A");
  EXPECT_EQ(ids(m.masters[0].shapes), std::vector<std::string>{"7"});
  ASSERT_EQ(m.pages.size(), 2u);
  EXPECT_EQ(m.pages[0].id, "2");
  EXPECT_EQ(m.pages[0].masterId, "1");
  EXPECT_EQ(ids(m.pages[0].shapes), (std::vector<std::string>{"9", "8"}));
  EXPECT_EQ(m.pages[1].id, "3");
  EXPECT_FALSE(m.pages[1].masterId);
  ASSERT_NE(b.entry("page.master.unknown"), nullptr);
  // Page numbers in a report entry count from zero: this is the second page, chunk 3.
  EXPECT_EQ(b.entry("page.master.unknown")->pages, std::vector<std::size_t>{1});
  EXPECT_EQ(b.entry("page.master.unknown")->message,
            "A page refers to a master page that is missing.");

  ASSERT_EQ(m.inlineShapes.size(), 1u);
  EXPECT_EQ(m.inlineShapes.begin()->first, "10");
  // Scratch shapes move by the scratch page's origin less the first page's.
  ASSERT_EQ(ids(m.scratch), std::vector<std::string>{"11"});
  // An anchor of 0 is the page centre, 612 / 2 = 306. The scratch origin of -100 less the first
  // page's 0 moves the shape to 206; down the page it is 792 / 2 + 50 = 446.
  EXPECT_NEAR(m.scratch[0].x, 306 - 100, 1e-9);
  EXPECT_NEAR(m.scratch[0].y, 396 + 50, 1e-9);
  EXPECT_NEAR(m.pages[0].shapes[0].x, 306, 1e-9);

  EXPECT_NEAR(m.page.widthPt, 612, 1e-9);
  EXPECT_TRUE(m.page.facingPages);
  EXPECT_FALSE(b.report.has("document.noPages"));
  EXPECT_FALSE(b.report.has("page.size.missing"));

  ASSERT_EQ(m.schemeColors.size(), 8u);
  EXPECT_EQ(m.schemeColors[0].name, "Main");
  EXPECT_EQ(m.schemeColors[5].name, "Hyperlink");
  EXPECT_EQ(m.schemeColors[6].name, "Followed hyperlink");
  EXPECT_EQ(m.schemeColors[7].name, "Accent 5");
  // Red is in the low byte, so 0xFF0000 is blue. The last member is the slot.
  EXPECT_EQ(m.schemeColors[2].color, (PubColor{0, 0, 1, 2}));

  // The text stream names no fonts, so the structure's font list is used.
  EXPECT_EQ(m.fonts, (std::vector<std::string>{"Arial", "Fancy"}));
  EXPECT_TRUE(m.embeddedFonts.empty());
  // Fancy has a block 12 with 64 bytes, which counts as an embedded font; its name stays in the
  // list although the data is dropped.
  ASSERT_NE(b.entry("font.embedded"), nullptr);
  EXPECT_EQ(b.entry("font.embedded")->severity, ReportSeverity::Dropped);
  EXPECT_EQ(b.entry("font.embedded")->message,
            "1 embedded font(s) (EOT) were not imported; install the fonts instead.");
}

TEST(PubModel, PublisherWorkingPagesAfterTheScratchAreaAreNotPages) {
  // Every page carries kind 5, as files of these versions write them; the
  // scratch area (half a page above the page) and a page of inline objects,
  // which carry their size, follow the one real page.
  const std::uint32_t width = 612 * PT, height = 792 * PT;
  const std::int32_t origin = 1800 * PT;
  // The scratch origin is 1800 - 306 = 1494 points across and 1800 - 396 = 1404 down. The halves
  // are cast to signed first, which keeps the subtraction out of unsigned arithmetic.
  const std::int32_t scratchX = origin - static_cast<std::int32_t>(width / 2);
  const std::int32_t scratchY = origin - static_cast<std::int32_t>(height / 2);
  Bytes contents = buildContents({
      document({1, 2, 3}, width, height),
      page({4}, 5, std::nullopt, {{origin, origin}}),
      page({5}, 5, std::nullopt, {{scratchX, scratchY}}),
      page({6}, 5, std::nullopt, {{origin, origin}}),
      {SHAPE, {}},
      {SHAPE, {}},
      {SHAPE, {u32Block(15, 7), u32Block(170, 72 * PT), u32Block(171, 36 * PT)}},
  });
  Built b(std::move(contents), e::drawingStream({drawn(4, 0, 0), drawn(5, 0, 0), drawn(6, 0, 0)}));
  const PubModel& m = b.model;
  // The inline page has the same kind and origin as the real one, so those two alone cannot tell
  // them apart.
  ASSERT_EQ(m.pages.size(), 1u);
  EXPECT_EQ(ids(m.pages[0].shapes), std::vector<std::string>{"4"});
  EXPECT_EQ(ids(m.scratch), std::vector<std::string>{"5"});
  ASSERT_EQ(m.inlineShapes.count("6"), 1u);
  EXPECT_EQ(b.file->inlineObjects.at(7), 6u);
  EXPECT_FALSE(m.page.facingPages);
}

TEST(PubModel, WithoutPagesOrPageSizeShapesSitOnAnA4Page) {
  // There is no document chunk, hence no page size, and the sole page chunk is a master, which
  // does not count as a page.
  Bytes contents = buildContents({
      masterPage({1}, u"A", u""),
      {SHAPE, {}},
      palette({std::nullopt, 0x00FFFFFF, 0x0}),
  });
  Built b(std::move(contents), e::drawingStream({drawn(1, -10 * PT, 0)}));
  const PubModel& m = b.model;
  ASSERT_NE(b.entry("document.noPages"), nullptr);
  EXPECT_EQ(b.entry("document.noPages")->severity, ReportSeverity::Dropped);
  EXPECT_EQ(b.entry("document.noPages")->message, "No pages were found.");
  EXPECT_TRUE(b.report.has("page.size.missing"));
  EXPECT_TRUE(m.pages.empty());
  ASSERT_EQ(m.masters.size(), 1u);
  EXPECT_EQ(m.masters[0].name, "A");  // no description: the name
  ASSERT_EQ(m.masters[0].shapes.size(), 1u);
  // A4 is 7,560,000 EMU or 595.28 points wide; half of it less 10 is about 287.64.
  EXPECT_NEAR(m.masters[0].shapes[0].x, 7560000.0 / 2 / PT - 10, 1e-9);
  EXPECT_NEAR(m.masters[0].shapes[0].y, 10692000.0 / 2 / PT, 1e-9);

  ASSERT_EQ(m.schemeColors.size(), 3u);
  EXPECT_EQ(m.schemeColors[0].name, "Scheme colour 1");
  EXPECT_EQ(m.schemeColors[2].name, "Scheme colour 3");
  EXPECT_EQ(m.schemeColors[0].color, (PubColor{0, 0, 0, 0}));  // an empty slot is black
  EXPECT_EQ(m.schemeColors[1].color, (PubColor{1, 1, 1, 1}));
}

TEST(PubModel, WithoutADrawingLayerPagesAreEmptyAndShapesAreNotReportedOneByOne) {
  // No document chunk lists this page, yet it counts as one. The single escher.missing entry
  // stands for its undrawn shape.
  Built b(buildContents({page({1}, 5), {SHAPE, {}}}), {});
  ASSERT_EQ(b.model.pages.size(), 1u);
  EXPECT_TRUE(b.model.pages[0].shapes.empty());
  EXPECT_TRUE(b.report.has("escher.missing"));
  EXPECT_FALSE(b.report.has("shape.noDrawing"));
}

Bytes pictureRecord() {
  DecodedImage image;
  image.width = 3;
  image.height = 2;
  image.data.assign(3 * 2 * 4, 0x80);
  // 17 bytes stand ahead of the PNG data in the record, and the reader has to step over them.
  Bytes body(16, 0xCD);
  body.push_back(0xFF);
  e::append(body, encodePng(image));
  return e::record(0xF01E, 0, 0x6E0, body);
}

TEST(PubModel, DecodesOnlyThePicturesThePublicationShowsAndChargesThem) {
  // Shape 2 sits on a page of kind 0 and carries no object number, so it lands in the scratch
  // area. Property 260 refers to the picture store counting from 1, so each shape has its own
  // picture and just the first is to be decoded.
  Bytes contents = buildContents({page({1}, 5), page({2}, 0), {SHAPE, {}}, {SHAPE, {}}});
  Built b(std::move(contents),
          e::drawingStream({drawn(1, 0, 0, {{260, 1}}), drawn(2, 0, 0, {{260, 2}})},
                           {pictureRecord(), pictureRecord()}));
  ASSERT_EQ(b.model.scratch.size(), 1u);
  ASSERT_EQ(b.model.images.size(), 1u);
  EXPECT_EQ(b.model.images.at(1).mime, "image/png");
  const std::uint64_t streams =
      b.file->contentsBytes.size() + b.file->textBytes.size() + b.file->drawingBytes->size();
  // Exact equality: the limit falls by the three streams and the bytes of picture 1, so charging
  // the second picture or leaving out a stream would fail here.
  EXPECT_EQ(b.budget.remaining(BudgetCounter::DecodedBytes),
            defaultBudgetLimit(BudgetCounter::DecodedBytes) - streams -
                b.model.images.at(1).bytes.size());
}

// A text stream of the given parts (name, id, bytes), the first one first.
Bytes quillStream(const std::vector<std::tuple<std::string, std::uint16_t, Bytes>>& parts) {
  // The signature is padded to 24 bytes and the next 8 include the part count, so the index begins
  // at 32. Each entry takes 24 bytes: two zeros, the name, the id, padding to 16, then offset and
  // length.
  Bytes out = {'C', 'H', 'N', 'K', 'I', 'N', 'K'};
  out.resize(24, 0);
  appendU16(out, 0);
  appendU16(out, static_cast<std::uint32_t>(parts.size()));
  appendU32(out, 0xFFFFFFFF);
  std::size_t offset = out.size() + 24 * parts.size();
  for (const auto& [name, id, data] : parts) {
    Bytes entry(2, 0);
    // Names are four characters, padded with spaces where shorter, which puts the id at byte 6.
    entry.insert(entry.end(), name.begin(), name.end());
    appendU16(entry, id);
    entry.resize(16, 0);
    appendU32(entry, static_cast<std::uint32_t>(offset));
    appendU32(entry, static_cast<std::uint32_t>(data.size()));
    e::append(out, entry);
    offset += data.size();
  }
  for (const auto& part : parts)
    e::append(out, std::get<2>(part));
  return out;
}

TEST(PubModel, TextSchemeColoursAndInlineObjectsResolve) {
  // "ab", an object, a paragraph end; one run of colour 0, a scheme colour.
  Bytes text;
  for (char16_t c : std::u16string(u"ab\xFFFC\r"))
    appendU16(text, c);
  // Where quillStream puts its first part: 32 + 24 × 4 = 128. It holds as long as four parts are
  // passed below and TEXT comes first.
  const std::size_t textAt = 24 + 8 + 24 * 4;
  Bytes runs(512, 0);
  // One run, ending at byte 128 + 8 = 136 since the four characters take two bytes each. Byte 12
  // holds 14, the place its property list is copied to.
  runs[0] = 1;
  runs[8] = static_cast<std::uint8_t>(textAt + 8);
  runs[9] = static_cast<std::uint8_t>((textAt + 8) >> 8);
  runs[12] = 14;
  const Bytes list = encodeList({u32Block(46, 0)});
  std::copy(list.begin(), list.end(), runs.begin() + 14);
  Bytes colors(12, 0);
  colors[0] = 1;
  // The low part, 2, is the scheme slot; palette entry 2 is 0x0000FF, so the fallback expected
  // below is pure red.
  e::append(colors, encodeList({u32Block(1, 0x08000002)}));
  Bytes objects(12, 0);  // key 2 is object 33
  objects[0] = 1;
  // 2 is the position of the object character after "ab". Block 15 of chunk 3 also holds 33, so
  // the run ends up with inline shape 3.
  for (std::uint32_t v : {2u, 4u, 33u, 34u})
    appendU32(objects, v);

  Bytes contents = buildContents({page({1}, 5),
                                  {SHAPE, {u32Block(39, 0)}},
                                  page({3}, 0),
                                  {SHAPE, {u32Block(15, 33)}},
                                  palette({0, 0, 0x0000FF, 0, 0, 0, 0, 0})});
  Built b(std::move(contents), e::drawingStream({drawn(1, 0, 0), drawn(3, 0, 0)}),
          quillStream(
              {{"TEXT", 0, text}, {"FDPC", 0, runs}, {"PL  ", 0, colors}, {"EOBJ", 0, objects}}));
  const PubModel& m = b.model;
  ASSERT_EQ(m.pages.size(), 1u);
  ASSERT_EQ(m.pages[0].shapes.size(), 1u);
  EXPECT_EQ(m.pages[0].shapes[0].type, "text");
  EXPECT_EQ(m.pages[0].shapes[0].storyId, 0u);
  ASSERT_EQ(m.inlineShapes.count("3"), 1u);

  ASSERT_EQ(m.stories.count(0), 1u);
  const model::Value& story = m.stories.at(0).paragraphs.at(0)["runs"];
  // The one run of formatting is split at the object character, and the paragraph end does not
  // become a run of its own.
  ASSERT_EQ(story.size(), 2u);
  EXPECT_EQ(story[0]["text"].asString(), "ab");
  EXPECT_EQ(
      story[0]["props"]["color"],
      model::Value::object({{"space", "scheme"},
                            {"slot", 2},
                            {"fallback", model::Value::object({{"r", 1}, {"g", 0}, {"b", 0}})}}));
  EXPECT_EQ(story[1]["inlineShapeId"].asString(), "3");
  EXPECT_FALSE(b.report.has("text.color.unresolved"));
  EXPECT_FALSE(b.report.has("text.inlineObject.unresolved"));
}

}  // namespace
}  // namespace brisle::import
