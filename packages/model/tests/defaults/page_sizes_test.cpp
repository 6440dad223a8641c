/*
 * Checks a fixed table of paper sizes in points and the lookups built on it: by id, by group, by
 * measured dimensions and by locale. The order of the table matters as well as its contents,
 * because it settles which entry wins when two sizes measure the same. Most expected dimensions
 * are written to hundredths of a point, so stored values are rounded before they are compared. The
 * tests share no state beyond the table itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "brisle/model/page_sizes.h"

namespace brisle::model {
namespace {

double rounded(double points) {
  return std::round(points * 100) / 100;
}

TEST(PageSizes, CatalogueEntries) {
  EXPECT_EQ(PAPER_SIZES.size(), 90u);
  // insert reports false for an id that is already in the set, so a duplicate id fails and is
  // printed.
  std::set<std::string_view> ids;
  for (const PaperSize& size : PAPER_SIZES)
    EXPECT_TRUE(ids.insert(size.id).second) << size.id;

  struct Case {
    const char* id;
    const char* name;
    const char* group;
    double width, height;  // rounded to 0.01 pt
  };
  const Case cases[] = {
      {"iso-a0", "A0", "ISO A", 2383.94, 3370.39},
      {"iso-a4", "A4", "ISO A", 595.28, 841.89},
      {"iso-b10", "B10", "ISO B", 87.87, 124.72},
      {"iso-c6-5", "C6/C5 envelope", "ISO C (envelopes)", 323.15, 649.13},
      {"us-letter", "Letter", "North America", 612, 792},
      {"us-ledger", "Ledger", "North America", 1224, 792},
      {"jis-b5", "JIS B5", "JIS B", 515.91, 728.5},
      {"jp-hagaki", "Hagaki (postcard)", "Cards & Photo", 283.46, 419.53},
      {"env-9", "#9 envelope", "Envelopes", 279, 639},
      {"card-us-business", "Business card (US)", "Cards & Photo", 252, 144},
      {"card-iso-7810", "Business card (ISO ID-1)", "Cards & Photo", 242.65, 153.01},
      {"photo-4x6", "Photo 4\u00d76 in", "Cards & Photo", 288, 432},
      {"poster-70x100", "Poster 70\u00d7100 cm", "Posters", 1984.25, 2834.65},
  };
  for (const Case& c : cases) {
    std::optional<PaperSize> size = paperSize(c.id);
    // Has to be an ASSERT: the lines below dereference the optional, which is empty for an unknown
    // id.
    ASSERT_TRUE(size) << c.id;
    EXPECT_EQ(size->name, c.name);
    EXPECT_EQ(size->group, c.group);
    EXPECT_EQ(rounded(size->width), c.width) << c.id;
    EXPECT_EQ(rounded(size->height), c.height) << c.id;
  }
  // Stored unrounded.
  EXPECT_DOUBLE_EQ(paperSize("iso-a4")->width, 210 * 72 / 25.4);
  EXPECT_EQ(PAPER_SIZES.front().id, "iso-a0");
  EXPECT_EQ(PAPER_SIZES.back().id, "poster-70x100");
  EXPECT_FALSE(paperSize("iso-a11"));
}

TEST(PageSizes, GroupsInPickerOrder) {
  std::vector<PaperGroup> groups = paperGroups();
  std::vector<std::string_view> names;
  std::size_t entries = 0;
  for (const PaperGroup& group : groups) {
    names.push_back(group.name);
    entries += group.sizes.size();
  }
  EXPECT_EQ(names,
            (std::vector<std::string_view>{"ISO A", "ISO B", "ISO C (envelopes)", "North America",
                                           "ANSI", "Architectural", "JIS B", "Cards & Photo",
                                           "China", "Envelopes", "Posters"}));
  // The group sizes must add up to the size of the whole table, so an entry lost while grouping
  // shows up here.
  EXPECT_EQ(entries, 90u);
  EXPECT_EQ(groups[2].sizes.size(), 13u);
  EXPECT_EQ(groups[7].sizes.front().id, "jp-hagaki");
  EXPECT_EQ(groups[7].sizes.size(), 11u);
}

TEST(PageSizes, RecognisesSizesEitherWayRound) {
  struct Case {
    double width, height;
    const char* id;  // nullptr: none
  };
  // The default tolerance lies between two of these cases: 595.5 is 0.22 pt wider than A4 and
  // matches, while 596 is 0.72 pt wider and does not.
  const Case cases[] = {
      {612, 936, "us-gov-legal"},  // never the identical Folio after it
      {1224, 792, "us-tabloid"},   // Tabloid matches rotated before Ledger
      {1296, 1728, "arch-c"},      // before the identical 18×24 poster
      {595.5, 842.3, "iso-a4"},   {842, 595, "iso-a4"}, {596, 842, nullptr}, {100, 100, nullptr},
  };
  for (const Case& c : cases) {
    std::optional<PaperSize> found = findPaperSize(c.width, c.height);
    if (!c.id) {
      EXPECT_FALSE(found) << c.width << " x " << c.height;
    } else {
      ASSERT_TRUE(found) << c.width << " x " << c.height;
      EXPECT_EQ(found->id, c.id);
    }
  }
  // The third argument is the tolerance in points; at 1 the 0.72 pt excess refused above is
  // accepted.
  EXPECT_EQ(findPaperSize(596, 842, 1)->id, "iso-a4");
}

TEST(PageSizes, OrientationAndLocalePaper) {
  EXPECT_EQ(orientationOf(842, 595), "landscape");
  EXPECT_EQ(orientationOf(595, 842), "portrait");
  // A square counts as portrait.
  EXPECT_EQ(orientationOf(500, 500), "portrait");
  EXPECT_EQ(withOrientation({842, 595}, "portrait"), (Size{595, 842}));
  EXPECT_EQ(withOrientation({595, 842}, "landscape"), (Size{842, 595}));
  // An unknown orientation name leaves the size unchanged.
  EXPECT_EQ(withOrientation({842, 595}, "sideways"), (Size{842, 595}));

  struct Case {
    const char* locale;
    const char* paper;
  };
  // The region decides, after a hyphen or an underscore and in either letter case; a locale
  // without a region gets A4.
  const Case cases[] = {
      {"en-US", "us-letter"}, {"es_MX", "us-letter"}, {"en-ph", "us-letter"},
      {"fr-CA", "us-letter"}, {"es-SV", "us-letter"}, {"de-DE", "iso-a4"},
      {"fr", "iso-a4"},       {"", "iso-a4"},         {"en-GB", "iso-a4"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(defaultPaperForLocale(c.locale).id, c.paper) << c.locale;
}

}  // namespace
}  // namespace brisle::model
