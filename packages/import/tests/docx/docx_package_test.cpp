// The package: refusals with their warnings, the size limits checked before
// anything is inflated, and parts whose directory entries lie.

#include <gtest/gtest.h>

#include "docx_fixture.h"

namespace brisle::import {
namespace {

using testing::buildDocx;
using testing::buildZip;
using testing::Bytes;
using testing::setDeclaredSize;

constexpr std::string_view HELLO = "<w:p><w:r><w:t>Hello</w:t></w:r></w:p>";

// A refusal means no paragraphs and exactly one warning. The count is an ASSERT because indexing
// an empty list would be undefined; it ends this helper but not the calling test.
void expectRefused(const TextConversion& conversion, std::string_view warning) {
  EXPECT_TRUE(conversion.paragraphs.empty());
  ASSERT_EQ(conversion.warnings.size(), 1u);
  EXPECT_EQ(conversion.warnings[0], warning);
}

TEST(DocxPackage, ReadsTheBodyOfAMinimalDocument) {
  const TextConversion conversion = docxToParagraphs(buildDocx(HELLO));
  EXPECT_TRUE(conversion.warnings.empty());
  EXPECT_EQ(testing::paragraphTexts(conversion), std::vector<std::string>{"Hello"});
}

TEST(DocxPackage, RefusesWhatIsNotAZipArchive) {
  const std::string text = "PK but not really an archive";
  const Bytes notZip(text.begin(), text.end());
  expectRefused(docxToParagraphs(notZip), WARNING_DOCX_NOT_ZIP);
  expectRefused(docxToParagraphs(ByteView()), WARNING_DOCX_NOT_ZIP);
  // A ZIP directory sits at the end of the file, so keeping the first half loses it although the
  // leading signature is intact.
  Bytes truncated = buildDocx(HELLO);
  truncated.resize(truncated.size() / 2);
  expectRefused(docxToParagraphs(truncated), WARNING_DOCX_NOT_ZIP);
}

TEST(DocxPackage, RefusesMissingDocumentAndBody) {
  expectRefused(docxToParagraphs(buildZip({{"word/styles.xml", "<w:styles/>"}})),
                WARNING_DOCX_NO_DOCUMENT);
  // The document part must sit at its usual place, not merely be named so.
  expectRefused(docxToParagraphs(buildZip({{"word/document2.xml", "<w:document/>"}})),
                WARNING_DOCX_NO_DOCUMENT);
  // The part is found here, so the complaint moves on from the missing document to the missing
  // body.
  expectRefused(docxToParagraphs(buildZip({{"word/document.xml", "<w:document></w:document>"}})),
                WARNING_DOCX_NO_BODY);
}

TEST(DocxPackage, RefusesAPartDeclaredLargerThanTheLimitBeforeInflatingIt) {
  Bytes zip = buildDocx(HELLO);
  // The real data are tiny. A wrong size such as 5000 is reported as a bad archive further down,
  // so the different warning here shows that the declared figure was judged first.
  setDeclaredSize(zip, "word/document.xml", 300u * 1024 * 1024);
  expectRefused(docxToParagraphs(zip), WARNING_DOCX_TOO_LARGE);
}

TEST(DocxPackage, RefusesWordPartsThatTogetherExceedTheTotalLimit) {
  Bytes zip = buildZip({{"word/document.xml", "<w:document><w:body/></w:document>"},
                        {"word/a.xml", "<a/>"},
                        {"word/b.rels", "<b/>"}});
  // Together these declare 419,430,401 bytes, one more than 400 MiB, while the document keeps its
  // true size. The sum counts a .rels part as well as an .xml one.
  setDeclaredSize(zip, "word/a.xml", 200u * 1024 * 1024);
  setDeclaredSize(zip, "word/b.rels", 200u * 1024 * 1024 + 1);
  expectRefused(docxToParagraphs(zip), WARNING_DOCX_TOO_LARGE);
}

TEST(DocxPackage, CountsOnlyWordXmlPartsTowardsTheLimits) {
  Bytes zip = buildZip({{"word/document.xml", std::string("<w:document><w:body>") +
                                                  std::string(HELLO) + "</w:body></w:document>"},
                        {"word/media/image1.png", "not inflated"},
                        {"customXml/item1.xml", "<x/>"}});
  // The image lies under word/ but is not XML, and the custom item is XML but lies elsewhere, so
  // neither counts. The value stays below 0xFFFFFFFF, which ZIP reserves to announce a 64-bit
  // size.
  setDeclaredSize(zip, "word/media/image1.png", 0xFFFFFFF0u);
  setDeclaredSize(zip, "customXml/item1.xml", 0xFFFFFFF0u);
  const TextConversion conversion = docxToParagraphs(zip);
  EXPECT_EQ(testing::paragraphTexts(conversion), std::vector<std::string>{"Hello"});
}

TEST(DocxPackage, RefusesAPartWhoseDataDisagreeWithItsDeclaredSize) {
  // The document is several hundred bytes long, so 3 declares too little and 5000 too much. Both
  // are small enough to pass the size limits and reach the comparison with the data.
  for (const std::uint32_t size : {3u, 5000u}) {
    Bytes zip = buildDocx(HELLO);
    setDeclaredSize(zip, "word/document.xml", size);
    expectRefused(docxToParagraphs(zip), WARNING_DOCX_NOT_ZIP);
  }
}

TEST(DocxPackage, DecodesPartsAsUtf8WithReplacementAndWithoutByteOrderMark) {
  // The literal is split after \xFF because a following b would be read as another hex digit of
  // the escape. The lone FF byte is invalid UTF-8 and comes back as U+FFFD, encoded EF BF BD.
  const std::string document =
      "\xEF\xBB\xBF<w:document><w:body><w:p><w:r><w:t>a\xFF"
      "b</w:t></w:r></w:p></w:body></w:document>";
  const TextConversion conversion = docxToParagraphs(buildZip({{"word/document.xml", document}}));
  EXPECT_EQ(testing::paragraphTexts(conversion), std::vector<std::string>{"a\xEF\xBF\xBD"
                                                                          "b"});
}

}  // namespace
}  // namespace brisle::import
