// File assembly: header, objects, streams, the cross-reference table and
// the trailer, checked byte for byte and by qpdf.

#include <gtest/gtest.h>

#include "brisle/export/hash128.h"
#include "brisle/export/pdf_writer.h"
#include "pdf_test_support.h"

namespace brisle::exporter {
namespace {

using testing::asText;

// Builds the smallest file the tests need: catalog, page tree, one page, its content stream and an
// info dictionary. The catalog and the page tree get their references first and their values last,
// because the page names its parent while the tree lists the page as its kid; neither could be
// written first without a reserved number.
std::vector<std::uint8_t> minimalFile(PdfWriter& writer) {
  const PdfRef catalog = writer.alloc();
  const PdfRef pages = writer.alloc();
  // The content stream is added while the page's dictionary is still being built, so it takes its
  // slot before the page does.
  const PdfRef page =
      writer.add(PdfDict{{"Type", name("Page")},
                         {"Parent", pages},
                         {"MediaBox", PdfArray{0, 0, 200, 100}},
                         {"Resources", PdfDict{}},
                         {"Contents", writer.addStream({}, "0 0 1 rg 10 10 50 50 re f\n")}});
  writer.set(pages, PdfDict{{"Type", name("Pages")}, {"Kids", PdfArray{page}}, {"Count", 1}});
  writer.set(catalog, PdfDict{{"Type", name("Catalog")}, {"Pages", pages}});
  const PdfRef info = writer.add(PdfDict{{"Producer", str("Brisle DTP")}});
  return writer.finish({catalog, info});
}

TEST(PdfWriter, WritesHeaderObjectsXrefAndTrailerExactly) {
  PdfWriter writer;
  const PdfRef catalog = writer.alloc();
  // Numbering starts at 1, since entry 0 of the cross-reference table is the head of the free
  // list.
  EXPECT_EQ(catalog.num, 1);
  writer.set(catalog, PdfDict{{"Type", name("Catalog")}});
  // Without an info reference the trailer carries no Info key, as the expected text below shows.
  const std::string file = asText(writer.finish({catalog, std::nullopt}));

  const std::string header = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  const std::string body = "1 0 obj\n<</Type /Catalog>>\nendobj\n";
  // The file identifier is a hash of the header and the objects alone, so it can be computed
  // before the table and trailer exist. Both halves of the ID array repeat it.
  const std::string id = toHex(hash128(header + body));
  // The header is 9 + 6 = 15 bytes, which is the offset of object 1 in the table. The body adds
  // 34, so startxref reads 49. Size 2 counts the catalog and the free entry 0.
  const std::string expected = header + body +
                               "xref\n0 2\n0000000000 65535 f \n0000000015 00000 n \n"
                               "trailer\n<</Size 2/Root 1 0 R/ID [<" +
                               id + "> <" + id + ">]>>\nstartxref\n" +
                               std::to_string(header.size() + body.size()) + "\n%%EOF\n";
  EXPECT_EQ(file, expected);
}

TEST(PdfWriter, XrefHasOneEntryMoreThanObjectsAndEveryOffsetOpensItsObject) {
  PdfWriter writer;
  const std::string file = asText(minimalFile(writer));
  const auto offsets = testing::xrefOffsets(file);
  // The writer's count leaves out the free entry 0, which is why the table's heading is checked
  // against the count plus one. The file has to be built first, as the count grows with each
  // object added.
  ASSERT_EQ(offsets.size(), writer.objectCount());
  EXPECT_NE(file.find("xref\n0 " + std::to_string(writer.objectCount() + 1) + "\n"),
            std::string::npos);
  for (const auto& [number, offset] : offsets) {
    // The six extra characters are those of " 0 obj", so for object 3 the seven characters "3 0
    // obj" are compared.
    EXPECT_EQ(file.substr(offset, std::to_string(number).size() + 6),
              std::to_string(number) + " 0 obj")
        << number;
  }
}

TEST(PdfWriter, UnsetSlotsBecomeNullObjects) {
  PdfWriter writer;
  const PdfRef catalog = writer.add(PdfDict{{"Type", name("Catalog")}});
  // Reserved and then left without a value. The writer still emits an object for it, so the number
  // stays valid for references.
  const PdfRef never = writer.alloc();
  const std::string file = asText(writer.finish({catalog, std::nullopt}));
  EXPECT_EQ(testing::objectText(file, never.num), "null\n");
}

// Pins the threshold from both sides, 32 bytes stored raw and 33 compressed, along with the two
// ways out: the option that turns compression off, and a Filter supplied by the caller, which
// marks the data as already encoded.
TEST(PdfWriter, CompressesStreamsLongerThan32BytesWithoutAFilter) {
  struct Case {
    std::string data;
    PdfDict dict;
    StreamOptions options;
    bool compressed;
  };
  const Case cases[] = {
      {std::string(32, 'a'), {}, {}, false},
      {std::string(33, 'a'), {}, {}, true},
      {std::string(33, 'a'), {}, {.compress = false}, false},
      {std::string(100, 'a'), {{"Filter", name("DCTDecode")}}, {}, false},
  };
  for (const Case& c : cases) {
    PdfWriter writer;
    const PdfRef ref = writer.addStream(c.dict, c.data, c.options);
    const PdfWriter::Slot& slot = writer.slot(ref);
    const PdfDict& dict = *slot.value->as<PdfDict>();
    ASSERT_TRUE(slot.stream);
    // Length describes the bytes as stored, after compression, not the caller's data. The number
    // is compared as a double because that is how the value is built here.
    EXPECT_EQ(*dict.get("Length"), PdfValue(double(slot.stream->size())));
    if (c.compressed) {
      EXPECT_EQ(serialize(dict),
                "<</Filter /FlateDecode/Length " + std::to_string(slot.stream->size()) + ">>");
      EXPECT_EQ((*slot.stream)[0], 0x78);  // zlib header
    } else {
      EXPECT_EQ(asText(*slot.stream), c.data);
      // A Filter entry on raw data is acceptable only when the caller put it there, as in the
      // DCTDecode case; one added by the writer would make readers inflate plain bytes.
      EXPECT_FALSE(dict.contains("Filter") && !c.dict.contains("Filter"));
    }
  }
}

TEST(PdfWriter, KeepsTheCallersKeysBeforeFilterAndLength) {
  PdfWriter writer;
  const PdfRef ref = writer.addStream(
      PdfDict{{"Type", name("XObject")}, {"Subtype", name("Image")}}, std::string(64, 'x'));
  // The compressed size is read back instead of being written into the test, so the expectation
  // doesn't depend on how well zlib packs 64 equal bytes.
  const std::size_t stored = writer.slot(ref).stream->size();
  EXPECT_EQ(serialize(*writer.slot(ref).value),
            "<</Type /XObject/Subtype /Image/Filter /FlateDecode/Length " + std::to_string(stored) +
                ">>");
}

TEST(PdfWriter, SameObjectsGiveIdenticalFiles) {
  PdfWriter first, second;
  // Two separate writers must agree to the byte, so nothing in the output may depend on time,
  // addresses or random numbers, the identifier included.
  EXPECT_EQ(minimalFile(first), minimalFile(second));
}

TEST(PdfWriter, MinimalFilePassesQpdf) {
  if (!testing::haveProgram("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  PdfWriter writer;
  const testing::TempDir dir;
  const auto path = dir.write("minimal.pdf", minimalFile(writer));
  const auto check = testing::run("qpdf --check '" + path.string() + "'");
  EXPECT_EQ(check.exitCode, 0) << check.output;
  // Besides the exit code, qpdf's own closing sentence is required, so the test also fails if the
  // check ends without that verdict.
  EXPECT_NE(check.output.find("No syntax or stream encoding errors"), std::string::npos)
      << check.output;
}

}  // namespace
}  // namespace brisle::exporter
