/*
 * Pins down what a new publication contains and how options change it. Fixed content is compared
 * as exact JSON, so key order and number formatting matter as much as values, while generated ids
 * and creation times are matched by pattern. The tests set only the options they examine and leave
 * the rest at their defaults, calling createDocument for whole publications and createPageSetup
 * where only the page geometry matters. A deliberate change to a default therefore has to be
 * repeated in the tables here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "brisle/model/defaults.h"
#include "brisle/model/json.h"

namespace brisle::model {
namespace {

// Keeps the order of the members, so comparing the result checks order as well as presence.
std::vector<std::string> keysOf(const Value& record) {
  std::vector<std::string> keys;
  for (const Member& member : record.members())
    keys.push_back(member.key);
  return keys;
}

// Follows a path such as "pages/0/items" one segment at a time. The result refers into root, so
// root must outlive it.
const Value& at(const Value& root, std::string_view path) {
  const Value* value = &root;
  std::size_t start = 0;
  // For "pages/0/items", 13 characters long, the segments start at 0, 6 and 8. The last one ends
  // at 13, which sets start to 14 and ends the loop. An empty path still runs once, with an empty
  // key.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string key(path.substr(start, end - start));
    // Inside an array the segment is read as an index, and std::stoul throws if it is not a
    // number.
    value = value->isArray() ? &(*value)[std::stoul(key)] : &(*value)[key];
    start = end + 1;
  }
  return *value;
}

TEST(CreateDocument, FreshPublicationMatchesTheDefaults) {
  Value doc = createDocument();
  // The exact list also fails when a key is added, which the field table below would not notice.
  EXPECT_EQ(keysOf(doc), (std::vector<std::string>{
                             "format", "version", "id", "meta", "setup", "units", "masters",
                             "pages", "sections", "stories", "paragraphStyles", "characterStyles",
                             "defaultParagraphStyleId", "swatches", "assets"}));
  EXPECT_EQ(keysOf(doc["meta"]),
            (std::vector<std::string>{"title", "author", "lang", "created", "modified"}));
  EXPECT_EQ(keysOf(doc["setup"]),
            (std::vector<std::string>{"paperId", "width", "height", "margins", "columns", "bleed",
                                      "facingPages", "baselineGrid", "binding", "bindingEdge",
                                      "booklet"}));

  struct Field {
    const char* path;
    const char* json;
  };
  // Neighbouring raw strings join into one, so the long values contain no line breaks. Page width
  // and height are left out here and compared with rounding in the locale test.
  const Field fields[] = {
      {"format", R"("brisle-dtp")"},
      {"version", "2"},
      {"meta/title", R"("Untitled publication")"},
      {"meta/author", R"("")"},
      {"meta/lang", R"("en-GB")"},
      {"setup/paperId", R"("iso-a4")"},
      {"setup/margins", R"({"top":36,"bottom":36,"inside":36,"outside":36})"},
      {"setup/columns", R"({"count":1,"gutter":18})"},
      {"setup/bleed", "9"},
      {"setup/facingPages", "false"},
      {"setup/baselineGrid", R"({"enabled":false,"start":36,"increment":14})"},
      {"setup/binding", R"("none")"},
      {"setup/bindingEdge", R"("left")"},
      {"setup/booklet", "null"},
      {"units", R"("mm")"},
      {"masters", R"([{"id":"master_a","name":"A-Master","items":[],"guides":[],"left":null}])"},
      {"pages/0/masterId", R"("master_a")"},
      {"pages/0/items", "[]"},
      {"pages/0/guides", "[]"},
      {"pages/0/suppressFolio", "false"},
      {"sections", "[]"},
      {"stories", "{}"},
      {"defaultParagraphStyleId", R"("ps_normal")"},
      {"assets", "{}"},
      {"paragraphStyles/ps_normal",
       R"({"id":"ps_normal","name":"Normal","basedOn":null,"nextStyleId":null,"para":{},"char":{}})"},
      {"paragraphStyles/ps_body",
       R"({"id":"ps_body","name":"Body Text","basedOn":"ps_normal","nextStyleId":"ps_body",)"
       R"("para":{"align":"justify","spaceAfter":6,"firstLineIndent":0},)"
       R"("char":{"fontFamily":"Noto Serif","fontSize":10.5}})"},
      {"paragraphStyles/ps_title",
       R"({"id":"ps_title","name":"Title","basedOn":"ps_normal","nextStyleId":"ps_normal",)"
       R"("para":{"spaceAfter":12,"hyphenate":false,"lineSpacing":{"mode":"multiple","value":1}},)"
       R"("char":{"fontSize":32,"fontWeight":700}})"},
      {"paragraphStyles/ps_subtitle",
       R"({"id":"ps_subtitle","name":"Subtitle","basedOn":"ps_normal","nextStyleId":"ps_normal",)"
       R"("para":{"spaceAfter":12,"hyphenate":false},)"
       R"("char":{"fontSize":16,"color":{"space":"rgb","r":0.35,"g":0.35,"b":0.35}}})"},
      {"paragraphStyles/ps_h1",
       R"({"id":"ps_h1","name":"Heading 1","basedOn":"ps_normal","nextStyleId":"ps_normal",)"
       R"("para":{"spaceBefore":12,"spaceAfter":6,"keepWithNext":true,"hyphenate":false},)"
       R"("char":{"fontSize":20,"fontWeight":700}})"},
      {"paragraphStyles/ps_h2",
       R"({"id":"ps_h2","name":"Heading 2","basedOn":"ps_normal","nextStyleId":"ps_normal",)"
       R"("para":{"spaceBefore":10,"spaceAfter":4,"keepWithNext":true,"hyphenate":false},)"
       R"("char":{"fontSize":15,"fontWeight":700}})"},
      {"paragraphStyles/ps_h3",
       R"({"id":"ps_h3","name":"Heading 3","basedOn":"ps_normal","nextStyleId":"ps_normal",)"
       R"("para":{"spaceBefore":8,"spaceAfter":3,"keepWithNext":true,"hyphenate":false},)"
       R"("char":{"fontSize":12.5,"fontWeight":700}})"},
      {"paragraphStyles/ps_quote",
       R"({"id":"ps_quote","name":"Quote","basedOn":"ps_normal","nextStyleId":"ps_normal",)"
       R"("para":{"indentStart":18,"indentEnd":18},)"
       R"("char":{"fontStyle":"italic","fontFamily":"Noto Serif"}})"},
      {"paragraphStyles/ps_caption",
       R"({"id":"ps_caption","name":"Caption","basedOn":"ps_normal","nextStyleId":"ps_normal",)"
       R"("para":{"spaceAfter":4},"char":{"fontSize":8.5,"fontStyle":"italic"}})"},
      {"paragraphStyles/ps_bullet",
       R"({"id":"ps_bullet","name":"List Bullet","basedOn":"ps_normal","nextStyleId":"ps_bullet",)"
       R"("para":{"list":{"type":"bullet","char":"•","indent":14},"spaceAfter":3},"char":{}})"},
      {"paragraphStyles/ps_number",
       R"({"id":"ps_number","name":"List Number","basedOn":"ps_normal","nextStyleId":"ps_number",)"
       R"("para":{"list":{"type":"number","format":"decimal","prefix":"","suffix":".","start":1,)"
       R"("indent":18},"spaceAfter":3},"char":{}})"},
      {"characterStyles",
       R"({"cs_emphasis":{"id":"cs_emphasis","name":"Emphasis","basedOn":null,)"
       R"("char":{"fontStyle":"italic"}},)"
       R"("cs_strong":{"id":"cs_strong","name":"Strong","basedOn":null,"char":{"fontWeight":700}},)"
       R"("cs_code":{"id":"cs_code","name":"Code","basedOn":null,)"
       R"("char":{"fontFamily":"Noto Sans Mono"}}})"},
      {"swatches",
       R"([{"id":"sw_black","name":"Black","color":{"space":"cmyk","c":0,"m":0,"y":0,"k":1}},)"
       R"({"id":"sw_white","name":"Paper","color":{"space":"rgb","r":1,"g":1,"b":1}},)"
       R"({"id":"sw_red","name":"Red","color":{"space":"rgb","r":0.85,"g":0.12,"b":0.15}},)"
       R"({"id":"sw_blue","name":"Blue","color":{"space":"rgb","r":0.1,"g":0.3,"b":0.75}},)"
       R"({"id":"sw_green","name":"Green","color":{"space":"rgb","r":0.1,"g":0.55,"b":0.25}}])"},
  };
  // Prints the path on failure, since the JSON alone would not always tell which entry differs.
  for (const Field& field : fields)
    EXPECT_EQ(toJson(at(doc, field.path)), field.json) << field.path;

  // The table covers the content of each style; this adds that there are no further ones and that
  // they come in this order.
  EXPECT_EQ(
      keysOf(doc["paragraphStyles"]),
      (std::vector<std::string>{"ps_normal", "ps_body", "ps_title", "ps_subtitle", "ps_h1", "ps_h2",
                                "ps_h3", "ps_quote", "ps_caption", "ps_bullet", "ps_number"}));
  EXPECT_EQ(keysOf(doc["pages"][0]),
            (std::vector<std::string>{"id", "masterId", "items", "guides", "suppressFolio"}));
  // Ids differ between documents, so only their form is checked: the prefix and exactly 12 digits
  // or lower-case letters. regex_match has to cover the whole string, so a longer id fails too.
  EXPECT_TRUE(std::regex_match(doc["id"].asString(), std::regex("doc_[0-9a-z]{12}")));
  EXPECT_TRUE(std::regex_match(doc["pages"][0]["id"].asString(), std::regex("page_[0-9a-z]{12}")));
  EXPECT_TRUE(std::regex_match(doc["meta"]["created"].asString(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));
  // A fresh publication must carry one moment in both fields. Two separate clock readings could
  // differ by a millisecond and make this fail now and then.
  EXPECT_EQ(doc["meta"]["modified"], doc["meta"]["created"]);
  // Index 1 is ps_body, second in the key order above, so the list function and the document must
  // agree on both order and content.
  EXPECT_EQ(toJson(Value::array({defaultParagraphStyles()[1]})),
            toJson(Value::array({doc["paragraphStyles"]["ps_body"]})));
}

TEST(CreateDocument, LocaleChoosesPaperAndUnits) {
  struct Case {
    const char* locale;
    const char* paperId;
    double width, height;  // rounded to 0.01 pt
    const char* units;
  };
  // Paper and units are decided separately: "es_MX" and "en-PH" get US Letter but millimetres,
  // while "EN-ca" gets inches. Letter case does not matter, a hyphen and an underscore both
  // separate the region, and "fr" without a region gets A4.
  const Case cases[] = {
      {"en-US", "us-letter", 612, 792, "in"},    {"EN-ca", "us-letter", 612, 792, "in"},
      {"de-DE", "iso-a4", 595.28, 841.89, "mm"}, {"fr", "iso-a4", 595.28, 841.89, "mm"},
      {"es_MX", "us-letter", 612, 792, "mm"},    {"en-PH", "us-letter", 612, 792, "mm"},
      {"en_US", "us-letter", 612, 792, "in"},
  };
  for (const Case& c : cases) {
    // New options for each case, so no setting carries over from the one before.
    DocumentOptions options;
    options.locale = c.locale;
    Value doc = createDocument(options);
    EXPECT_EQ(doc["setup"]["paperId"].asString(), c.paperId) << c.locale;
    // A4 is 210 mm wide, and 210 / 25.4 * 72 is about 595.2756 points, which rounds to 595.28. The
    // height of 297 mm gives 841.89 in the same way.
    EXPECT_EQ(std::round(doc["setup"]["width"].asNumber() * 100) / 100, c.width) << c.locale;
    EXPECT_EQ(std::round(doc["setup"]["height"].asNumber() * 100) / 100, c.height) << c.locale;
    EXPECT_EQ(doc["units"].asString(), c.units) << c.locale;
    // The language is stored just as it was passed in: "EN-ca" and "es_MX" are not brought into a
    // standard form.
    EXPECT_EQ(doc["meta"]["lang"].asString(), c.locale);
  }
}

TEST(CreateDocument, PageSetupOptions) {
  // A5 measures 148 by 210 mm upright. Landscape swaps the sides, so 210 mm becomes the width,
  // about 595.28 points, and 148 mm the height, about 419.53.
  DocumentOptions a5;
  a5.paperId = "iso-a5";
  a5.orientation = "landscape";
  Value setup = createPageSetup(a5);
  EXPECT_EQ(setup["paperId"].asString(), "iso-a5");
  EXPECT_NEAR(setup["width"].asNumber(), 595.2755905511812, 1e-9);
  EXPECT_NEAR(setup["height"].asNumber(), 419.5275590551181, 1e-9);

  // Without an orientation the sides stay as given, although 500 by 300 is wider than high. Asking
  // for portrait then swaps them, so the width becomes 300.
  DocumentOptions custom;
  custom.width = 500;
  custom.height = 300;
  setup = createPageSetup(custom);
  EXPECT_EQ(setup["paperId"].asString(), "custom");
  EXPECT_EQ(setup["width"].asNumber(), 500);
  EXPECT_EQ(setup["height"].asNumber(), 300);
  custom.orientation = "portrait";
  EXPECT_EQ(createPageSetup(custom)["width"].asNumber(), 300);
  // A width alone is no custom size.
  DocumentOptions widthOnly;
  // With no height beside it, the width is ignored and the default paper is used.
  widthOnly.width = 500;
  EXPECT_EQ(createPageSetup(widthOnly)["paperId"].asString(), "iso-a4");

  // The same options are changed step by step, so the order matters. Saddle binding alone turns
  // facing pages on, "none" turns them off again, and an explicit facingPages keeps them on even
  // without a binding.
  DocumentOptions saddle;
  saddle.binding = "saddle";
  EXPECT_TRUE(createPageSetup(saddle)["facingPages"].isTrue());
  EXPECT_EQ(createPageSetup(saddle)["binding"].asString(), "saddle");
  saddle.binding = "none";
  EXPECT_FALSE(createPageSetup(saddle)["facingPages"].asBool(true));
  saddle.facingPages = true;
  EXPECT_TRUE(createPageSetup(saddle)["facingPages"].isTrue());

  DocumentOptions detailed;
  // Only inside and top are set; bottom and outside must keep the default of 36 points, half an
  // inch.
  detailed.margins.inside = 54;
  detailed.margins.top = 20;
  // The values fill count and then gutter, as the expected JSON below shows.
  detailed.columns = ColumnOptions{3, 12};
  detailed.bindingEdge = "right";
  setup = createPageSetup(detailed);
  EXPECT_EQ(toJson(setup["margins"]), R"({"top":20,"bottom":36,"inside":54,"outside":36})");
  EXPECT_EQ(toJson(setup["columns"]), R"({"count":3,"gutter":12})");
  EXPECT_EQ(setup["bindingEdge"].asString(), "right");
}

TEST(CreateDocument, PagesMastersAndTitle) {
  // A publication has at least one page: 0 and -3 both give 1, while 4 stays 4.
  for (int requested : {0, -3, 1, 4}) {
    DocumentOptions options;
    options.pageCount = requested;
    Value doc = createDocument(options);
    EXPECT_EQ(doc["pages"].size(), static_cast<std::size_t>(std::max(1, requested)));
    for (const Value& page : doc["pages"].elements()) {
      // Every page, not just the first, has to use the master that a new document starts with.
      EXPECT_EQ(page["masterId"].asString(), "master_a");
    }
  }
  DocumentOptions titled;
  titled.title = "Spring newsletter";
  EXPECT_EQ(createDocument(titled)["meta"]["title"].asString(), "Spring newsletter");

  // The first master of a document has the fixed id "master_a", which createPage also uses when
  // called without arguments. Masters created separately get a generated id instead, so they do
  // not clash with it.
  Value later = createMaster("B-Master");
  EXPECT_TRUE(std::regex_match(later["id"].asString(), std::regex("master_[0-9a-z]{12}")));
  EXPECT_EQ(later["name"].asString(), "B-Master");
  EXPECT_EQ(createPage()["masterId"].asString(), "master_a");
}

TEST(CreateDocument, Timestamps) {
  // The argument counts milliseconds from the start of 1970 in UTC.
  EXPECT_EQ(utcTimestamp(0), "1970-01-01T00:00:00.000Z");
  // 2000 is a leap year although it is divisible by 100, because it is also divisible by 400. A
  // rule that skipped every century would give 1 March here.
  EXPECT_EQ(utcTimestamp(951782400000), "2000-02-29T00:00:00.000Z");
  EXPECT_EQ(utcTimestamp(1714555800123), "2024-05-01T09:30:00.123Z");
  // Times before 1970 must round down: -1 is second -1 plus 999 milliseconds. Plain integer
  // division rounds towards zero and would leave second 0 with -1 milliseconds.
  EXPECT_EQ(utcTimestamp(-1), "1969-12-31T23:59:59.999Z");
}

}  // namespace
}  // namespace brisle::model
