/*
 * Builds each publication template into a document value and checks it, from its catalogue entry
 * to the finished PDF. Most tests read the built value directly, following pages, masters, items
 * and stories by key. The last one carries every template through a chain in which each stage
 * reads what the one before produced: container bytes, the command-line program's layout and
 * export, then external PDF tools. Small helpers fetch a template by id and flatten a document's
 * items so that the tests can search them by name.
 */
#include "brisle/editor/templates.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "../../packages/export/tests/pdf/pdf_test_support.h"
#include "brisle/editor/interface_texts.h"
#include "brisle/model/asset_store.h"
#include "brisle/model/container.h"

namespace brisle::editor {
namespace {

using exporter::testing::haveProgram;
using exporter::testing::run;
using exporter::testing::TempDir;
using model::Value;

// An unknown id throws with the id in the message, so a misspelt one ends the test there instead
// of dereferencing a null pointer.
const PublicationTemplate& templateNamed(std::string_view id) {
  const PublicationTemplate* found = findTemplate(id);
  if (!found) throw std::logic_error("no template " + std::string(id));
  return *found;
}

// Every item of the pages and masters, groups included.
std::vector<Value> allItems(const Value& doc) {
  std::vector<Value> items;
  for (const char* list : {"pages", "masters"})
    for (const Value& container : doc[list].elements())
      for (const Value& item : container["items"].elements())
        items.push_back(item);
  return items;
}

// Each comparison yields a bool that adds 0 or 1, and master items count as well as page items
// because allItems walks both.
std::size_t countNamed(const Value& doc, std::string_view name) {
  std::size_t count = 0;
  for (const Value& item : allItems(doc))
    count += item["name"].asStringView() == name;
  return count;
}

// The ids are compared as a vector, so their order matters as well as their presence. A new
// template has to be added to this list in its place.
TEST(Templates, TheSixAreListedWithCatalogueTextsAndAccents) {
  std::vector<std::string_view> ids;
  for (const PublicationTemplate& entry : publicationTemplates()) {
    ids.push_back(entry.id);
    EXPECT_TRUE(hasInterfaceText(entry.nameKey)) << entry.nameKey;
    EXPECT_TRUE(hasInterfaceText(entry.descriptionKey)) << entry.descriptionKey;
    EXPECT_EQ(entry.accent.size(), 7u);
  }
  EXPECT_EQ(ids, (std::vector<std::string_view>{"flyer", "brochure", "newsletter", "businessCards",
                                                "greetingCard", "poster"}));
  EXPECT_EQ(findTemplate("nothing"), nullptr);
}

TEST(Templates, PaperFollowsTheLocale) {
  struct Case {
    const char* id;
    const char* locale;
    const char* paperId;
    double width;
  };
  // Widths are in points, 72 to the inch. Letter is 8.5 in wide, so 8.5 × 72 = 612, and A4 is 210
  // mm, so 210 / 25.4 × 72 = 595.2756. The brochure and the greeting card expect the sheet on its
  // side: 11 × 72 = 792 for letter and 297 / 25.4 × 72 = 841.8898 for A4. Tabloid and A3 have
  // those same widths upright.
  const Case cases[] = {
      {"flyer", "en-US", "us-letter", 612},           {"flyer", "de-DE", "iso-a4", 595.2756},
      {"poster", "en-US", "us-tabloid", 792},         {"poster", "fr-FR", "iso-a3", 841.8898},
      {"brochure", "en-CA", "us-letter", 792},        {"greetingCard", "ja-JP", "iso-a4", 841.8898},
      {"businessCards", "en-GB", "iso-a4", 595.2756},
  };
  for (const Case& c : cases) {
    Value doc = templateNamed(c.id).build(c.locale);
    EXPECT_EQ(doc["setup"]["paperId"].asString(), c.paperId) << c.id << " " << c.locale;
    EXPECT_NEAR(doc["setup"]["width"].asNumber(), c.width, 0.01) << c.id << " " << c.locale;
    EXPECT_EQ(doc["meta"]["lang"].asString(), c.locale);
  }
}

TEST(Templates, ThreadedTemplatesChainTheirFrames) {
  Value newsletter = templateNamed("newsletter").build("en-GB");
  // Only the longest chain is checked, so a template may also hold stories that sit in fewer
  // frames.
  std::size_t longest = 0;
  for (const model::Member& story : newsletter["stories"].members())
    longest = std::max(longest, story.value["frameIds"].size());
  EXPECT_EQ(longest, 4u);
  Value brochure = templateNamed("brochure").build("en-GB");
  // Starts again from zero; the newsletter's 4 would otherwise remain the maximum and hide the
  // brochure's 3.
  longest = 0;
  for (const model::Member& story : brochure["stories"].members())
    longest = std::max(longest, story.value["frameIds"].size());
  EXPECT_EQ(longest, 3u);
}

TEST(Templates, TheNewsletterFooterNumbersEveryPageFromTheMaster) {
  Value doc = templateNamed("newsletter").build("en-GB");
  // Set once any run of any text item on the first master carries the page number field. The
  // search goes from the item's storyId to the story, its paragraphs and their runs, since the
  // item itself holds no text.
  bool field = false;
  for (const Value& item : doc["masters"][0]["items"].elements()) {
    if (item["type"].asStringView() != "text") continue;
    for (const Value& paragraph :
         doc["stories"][item["storyId"].asStringView()]["paragraphs"].elements())
      for (const Value& run : paragraph["runs"].elements())
        field = field || run["field"].asStringView() == "pageNumber";
  }
  EXPECT_TRUE(field);
  // The field sits on the first master, so every page has to name that master for the number to
  // reach it.
  for (const Value& page : doc["pages"].elements())
    EXPECT_EQ(page["masterId"], doc["masters"][0]["id"]);
}

TEST(Templates, BusinessCardsAreTenUpWithTrimGuides) {
  EXPECT_EQ(countNamed(templateNamed("businessCards").build("en-US"), "Trim guide"), 10u);
  // The metric card is 85 mm wide, and 85 × 72 / 25.4 is about 240.94 pt.
  Value a4 = templateNamed("businessCards").build("de-DE");
  for (const Value& item : allItems(a4)) {
    if (item["name"].asStringView() == "Trim guide") {
      EXPECT_NEAR(item["width"].asNumber(), 85 * 72 / 25.4, 0.01);
    }
  }
}

// The words of a text file separated by single spaces: headings wrap.
std::string readWords(const std::filesystem::path& path) {
  // Extraction with >> splits at any white space, line ends included, so "Summer Jazz" and "Night"
  // on two lines are read as "Summer Jazz Night".
  std::ifstream in(path);
  std::string words;
  for (std::string word; in >> word;)
    words += (words.empty() ? "" : " ") + word;
  return words;
}

// The whole round a person makes with a template: build it, save it, open
// the file again, lay it out, export it and read the PDF with independent
// tools. BRISLE_TEMPLATE_OUT keeps the files for a look.
TEST(Templates, EachSavesReopensAndExportsACleanPdfWithoutOversetText) {
  if (!haveProgram("qpdf") || !haveProgram("pdffonts") || !haveProgram("pdftotext"))
    GTEST_SKIP() << "qpdf and poppler-utils are needed";
  TempDir temp;
  const char* keep = std::getenv("BRISLE_TEMPLATE_OUT");
  const std::filesystem::path folder = keep ? std::filesystem::path(keep) : temp.path();
  std::filesystem::create_directories(folder);
  const std::string cli = BRISLE_CLI;
  // Words that must turn up in the exported PDF's text. The lookup below uses at(), which throws
  // for an id without an entry, so a new template needs a line here too.
  const std::map<std::string_view, std::string_view> headline = {
      {"flyer", "Summer Jazz Night"},
      {"brochure", "Coastal Walks"},
      {"newsletter", "Welcome to the new season"},
      {"businessCards", "Alex Morgan"},
      {"greetingCard", "Happy Birthday!"},
      {"poster", "Welcome"}};
  for (const PublicationTemplate& entry : publicationTemplates()) {
    // Adds the template's id to every failure in this round of the loop.
    SCOPED_TRACE(std::string(entry.id));
    Value doc = entry.build("en-US");
    model::Bytes bytes = model::writeContainer(doc, model::AssetStore());
    model::LoadResult reopened = model::readContainer(bytes);
    // The message is evaluated only when the expectation fails, and then the list has a first
    // warning to show.
    EXPECT_TRUE(reopened.warnings.empty()) << reopened.warnings.front();

    const std::string file = (folder / (std::string(entry.id) + ".bdtp")).string();
    const std::string pdf = (folder / (std::string(entry.id) + ".pdf")).string();
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the program opens it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));

    // The quotes keep a path with spaces together as one shell argument. A failed ASSERT leaves
    // the whole test, because the later steps need this file to be usable; the remaining templates
    // are then not tried.
    exporter::testing::CommandResult layout = run("'" + cli + "' layout '" + file + "'");
    ASSERT_EQ(layout.exitCode, 0) << layout.output;
    // Text that does not fit its frames is recognised by this phrase in the layout report.
    EXPECT_EQ(layout.output.find("overflow yes"), std::string::npos) << layout.output;

    exporter::testing::CommandResult exported =
        run("'" + cli + "' export '" + file + "' -o '" + pdf + "'");
    ASSERT_EQ(exported.exitCode, 0) << exported.output;
    exporter::testing::CommandResult check = run("qpdf --check '" + pdf + "'");
    EXPECT_EQ(check.exitCode, 0) << check.output;

    // Below the two header lines, one line per font; "emb" is the fifth
    // column from the right (before sub, uni and the object number).
    exporter::testing::CommandResult fonts = run("pdffonts '" + pdf + "'");
    ASSERT_EQ(fonts.exitCode, 0) << fonts.output;
    std::istringstream lines(fonts.output);
    std::string line;
    int fontLines = 0;
    // Reads past the header and stops early if the output has fewer than two lines.
    for (int header = 0; header < 2 && std::getline(lines, line); ++header) {
    }
    while (std::getline(lines, line)) {
      if (line.empty()) continue;
      ++fontLines;
      std::istringstream words(line);
      std::vector<std::string> columns;
      for (std::string word; words >> word;)
        columns.push_back(word);
      // Font types such as "CID TrueType" contain spaces, so columns are counted from the right,
      // where the object number takes two words. A line split into nine words has "emb" at index 9
      // − 5 = 4. The size check comes first because the unsigned subtraction would wrap on a
      // shorter line.
      ASSERT_GE(columns.size(), 5u) << line;
      EXPECT_EQ(columns[columns.size() - 5], "yes") << "not embedded: " << line;
    }
    // Without this, a PDF that lists no fonts would pass, as the loop above would check nothing.
    EXPECT_GT(fontLines, 0);

    const std::string text = pdf + ".txt";
    // With -raw the text comes in the order of the page's content stream, not rearranged to follow
    // the page layout.
    ASSERT_EQ(run("pdftotext -raw '" + pdf + "' '" + text + "'").exitCode, 0);
    EXPECT_NE(readWords(text).find(std::string(headline.at(entry.id))), std::string::npos);
  }
}

}  // namespace
}  // namespace brisle::editor
