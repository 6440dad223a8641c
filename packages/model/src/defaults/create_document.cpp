/*
 * Builds the value tree of a new document from the caller's options, filling each gap with a
 * default. createDocument makes one master, points every new page at its id, and adds the page
 * setup, the styles and the swatches. The locale chooses both the display units and, when no
 * usable size is given, the paper. Lengths in the setup are in points, 72 to the inch, whichever
 * units are chosen.
 */
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "brisle/model/defaults.h"
#include "brisle/model/geometry.h"
#include "brisle/model/ids.h"
#include "brisle/model/page_sizes.h"

namespace brisle::model {

namespace {

constexpr double DEFAULT_MARGIN = 36;
constexpr double DEFAULT_BLEED = 9;

// Folds only ASCII letters and does so by hand, so the result does not depend on the C locale.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(text[i]) != lower(prefix[i])) return false;
  }
  return true;
}

// An empty locale counts as missing. The returned view may point into options, which must outlive
// it.
std::string_view localeOf(const DocumentOptions& options) {
  return options.locale && !options.locale->empty() ? std::string_view(*options.locale)
                                                    : DEFAULT_LOCALE;
}

// Turns a list of styles into an object keyed by each one's "id"; the entry itself keeps its id
// too.
Value keyedById(const Value& list) {
  std::vector<Member> members;
  members.reserve(list.size());
  for (const Value& entry : list.elements())
    members.push_back({entry["id"].asString(), entry});
  return Value::object(std::move(members));
}

}  // namespace

// The civil date comes from the day count by Howard Hinnant's algorithm,
// which needs no time zone database and no C library calendar functions.
std::string utcTimestamp(long long millis) {
  long long days = millis / 86400000;
  long long dayMillis = millis % 86400000;
  // Division truncates toward zero, so times before 1970 need flooring: -1 ms becomes day -1 with
  // 86399999 ms, which prints as 1969-12-31T23:59:59.999Z.
  if (dayMillis < 0) {
    dayMillis += 86400000;
    --days;
  }
  // Counts days from 1 March of year 0. With years starting in March, a leap day falls at the end
  // and does not shift the other months.
  long long shifted = days + 719468;
  // An era is 400 years, or 146097 days. Subtracting 146096 first makes the division round down
  // for negative counts.
  long long era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
  long long dayOfEra = shifted - era * 146097;
  // Takes out the leap days before dividing by 365. Day 0 of 1970 has dayOfEra 135080, giving
  // (135080 - 92 + 3 - 0) / 365 = 369.
  long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Month 0 is March. Continuing the 1970 example, dayOfYear 306 gives month index 10 and day 1,
  // hence January, and the year is raised by one to 1970.
  long long monthIndex = (5 * dayOfYear + 2) / 153;
  long long day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  long long month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  char text[96];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%03lldZ", year, month,
                day, dayMillis / 3600000, dayMillis / 60000 % 60, dayMillis / 1000 % 60,
                dayMillis % 1000);
  return text;
}

std::string currentUtcTimestamp() {
  using namespace std::chrono;
  return utcTimestamp(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

std::string_view defaultUnitsForLocale(std::string_view locale) {
  // Underscores are accepted too, as the POSIX spelling of the same locale.
  for (std::string_view inches : {"en-US", "en-CA", "en_US", "en_CA"}) {
    // A prefix match, so "en-US-POSIX" gives inches too. A bare "en" gives millimetres, as does
    // "fr-CA", although its default paper is Letter.
    if (startsWithIgnoringCase(locale, inches)) return "in";
  }
  return "mm";
}

Value createPageSetup(const DocumentOptions& options) {
  std::optional<PaperSize> paper;
  if (options.paperId) paper = paperSize(*options.paperId);
  bool customSize = options.width.value_or(0) != 0 && options.height.value_or(0) != 0;
  // A known paperId wins over width and height. An unknown one falls back to them if both are
  // nonzero, and otherwise to the locale's paper, so a width alone is ignored. One of the two
  // sources is therefore set when size is built below.
  if (!paper && !customSize) paper = defaultPaperForLocale(localeOf(options));

  Size size = paper ? Size{paper->width, paper->height} : Size{*options.width, *options.height};
  if (options.orientation) size = withOrientation(size, *options.orientation);

  const MarginOptions& margins = options.margins;
  ColumnOptions columns = options.columns.value_or(ColumnOptions{});
  std::string binding = options.binding.value_or("none");
  // An explicit choice wins; otherwise pages face each other only if a binding other than "none"
  // was given.
  bool facingPages = options.facingPages.value_or(options.binding && binding != "none");
  return Value::object({
      {"paperId", paper ? paper->id : std::string_view("custom")},
      {"width", size.width},
      {"height", size.height},
      {"margins", Value::object({{"top", margins.top.value_or(DEFAULT_MARGIN)},
                                 {"bottom", margins.bottom.value_or(DEFAULT_MARGIN)},
                                 {"inside", margins.inside.value_or(DEFAULT_MARGIN)},
                                 {"outside", margins.outside.value_or(DEFAULT_MARGIN)}})},
      {"columns", Value::object({{"count", columns.count}, {"gutter", columns.gutter}})},
      {"bleed", DEFAULT_BLEED},
      {"facingPages", facingPages},
      {"baselineGrid", Value::object({{"enabled", false}, {"start", 36}, {"increment", 14}})},
      {"binding", binding},
      {"bindingEdge", options.bindingEdge.value_or("left")},
      {"booklet", nullptr},
  });
}

Value createPage(std::string_view masterId) {
  return Value::object({{"id", newId("page")},
                        {"masterId", masterId},
                        {"items", Value::array()},
                        {"guides", Value::array()},
                        {"suppressFolio", false}});
}

Value createMaster(std::string_view name, std::string_view id) {
  return Value::object({{"id", id.empty() ? newId("master") : std::string(id)},
                        {"name", name},
                        {"items", Value::array()},
                        {"guides", Value::array()},
                        {"left", nullptr}});
}

Value createDocument(const DocumentOptions& options) {
  // Taken once, so that created and modified are identical in a new document.
  std::string now = currentUtcTimestamp();
  Value master = createMaster(FIRST_MASTER_NAME, FIRST_MASTER_ID);
  std::string_view locale = localeOf(options);

  std::vector<Value> pages;
  // A document has at least one page: 0 or -3 gives 1.
  int pageCount = std::max(1, options.pageCount.value_or(1));
  pages.reserve(static_cast<std::size_t>(pageCount));
  for (int i = 0; i < pageCount; ++i)
    pages.push_back(createPage(master["id"].asStringView()));

  return Value::object({
      {"format", "brisle-dtp"},
      {"version", 2},
      {"id", newId("doc")},
      {"meta", Value::object({{"title", options.title.value_or(std::string(DEFAULT_TITLE))},
                              {"author", ""},
                              {"lang", locale},
                              {"created", now},
                              {"modified", now}})},
      {"setup", createPageSetup(options)},
      {"units", defaultUnitsForLocale(locale)},
      {"masters", Value::array({master})},
      {"pages", Value::array(std::move(pages))},
      {"sections", Value::array()},
      {"stories", Value::object()},
      {"paragraphStyles", keyedById(defaultParagraphStyles())},
      {"characterStyles", keyedById(defaultCharacterStyles())},
      {"defaultParagraphStyleId", "ps_normal"},
      {"swatches", defaultSwatches()},
      {"assets", Value::object()},
  });
}

}  // namespace brisle::model
