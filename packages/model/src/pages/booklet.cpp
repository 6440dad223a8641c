/*
 * Works out booklet layouts, where a page is half a sheet, and creates new booklet documents or
 * converts existing ones. bookletPageSize is the base for both: planBooklet adds page and sheet
 * counts to it for createBookletDocument, while convertToBooklet applies it to a draft through the
 * page setup operations. The chosen sheet, its landscape size and the creep are stored under
 * setup.booklet. A sheet id that paperSize does not know stops either path before a document is
 * made or changed.
 */
#include "brisle/model/booklet.h"

#include <algorithm>
#include <cmath>

#include "brisle/model/page_ops.h"
#include "brisle/model/page_setup_ops.h"
#include "operations/operation_support.h"

namespace brisle::model {

using operations::keyPath;

namespace {

// Booklet sheets follow the three North American Letter markets only; the
// other Letter regions mostly buy A4 sheets for their presses.
constexpr std::string_view LETTER_SHEET_REGIONS[] = {"US", "CA", "MX"};

// Takes the part after the first separator, up to the next separator or dot: "en_us.UTF-8" gives
// "US". A locale without a region gives an empty string, which matches no Letter region.
std::string upperRegion(std::string_view locale) {
  std::size_t separator = locale.find_first_of("-_");
  if (separator == std::string_view::npos) return {};
  std::string_view rest = locale.substr(separator + 1);
  std::string region(rest.substr(0, rest.find_first_of("-_.")));
  for (char& c : region)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return region;
}

// The first letter is left out so that both "Envelope" and "envelope" match.
bool isSheetGroup(std::string_view group) {
  return group.find("nvelope") == std::string_view::npos &&
         group.find("Card") == std::string_view::npos;
}

// A folded sheet carries four pages, so saddle binding needs multiples of 4 and other bindings an
// even count. Integer division does the rounding up: 5 pages become 8 for saddle and 6 otherwise.
int roundedPageCount(std::string_view binding, int pages) {
  if (binding == "saddle") return std::max(4, (pages + 3) / 4 * 4);
  return std::max(2, (pages + 1) / 2 * 2);
}

// Scales a pair of margins down so that together they take at most 80 % of
// the length, keeping their proportion.
void keepWithin(Value& margins, const char* first, const char* second, double length) {
  double a = margins[first].asNumber();
  double b = margins[second].asNumber();
  double limit = 0.8 * length;
  // The second test keeps a zero sum from becoming a divisor below. For margins of 90 and 70 on a
  // length of 150 the limit is 120, the factor 0.75, and the results are 67.5 and 52.5.
  if (a + b <= limit || a + b <= 0) return;
  double factor = limit / (a + b);
  margins = margins.with(first, a * factor).with(second, b * factor);
}

}  // namespace

std::optional<BookletSize> bookletPageSize(std::string_view sheetPaperId) {
  std::optional<PaperSize> sheet = paperSize(sheetPaperId);
  if (!sheet) return std::nullopt;
  double longSide = std::max(sheet->width, sheet->height);
  double shortSide = std::min(sheet->width, sheet->height);
  // The sheet lies landscape and is folded across its long side: 800 by 600 gives pages of 400 by
  // 600. On a very long sheet the half is still wider than high, which is why the orientation is
  // set explicitly.
  return BookletSize{withOrientation({longSide / 2, shortSide}, "portrait"), {longSide, shortSide}};
}

std::optional<BookletPlan> planBooklet(std::string_view sheetPaperId, std::string_view binding,
                                       double pages) {
  std::optional<BookletSize> size = bookletPageSize(sheetPaperId);
  if (!size) return std::nullopt;
  double wanted = std::isfinite(pages) ? std::round(pages) : 1;
  // Clamped as a double first, because converting an out-of-range value to int is undefined.
  int n = static_cast<int>(std::clamp(wanted, 1.0, 1e6));
  BookletPlan plan;
  plan.page = size->page;
  plan.sheet = size->sheet;
  if (std::optional<PaperSize> match = findPaperSize(plan.page.width, plan.page.height, 2))
    plan.pagePaperId = std::string(match->id);
  plan.pageCount = roundedPageCount(binding, n);
  plan.rounded = plan.pageCount > n;
  // A last sheet may be partly filled: 6 side-bound pages need 2 sheets.
  plan.sheets = (plan.pageCount + 3) / 4;
  return plan;
}

std::string defaultBookletSheet(std::string_view locale) {
  std::string region = upperRegion(locale);
  bool letter = std::find(std::begin(LETTER_SHEET_REGIONS), std::end(LETTER_SHEET_REGIONS),
                          region) != std::end(LETTER_SHEET_REGIONS);
  return letter ? "us-letter" : "iso-a4";
}

std::vector<PaperSize> bookletSheetChoices() {
  std::vector<PaperSize> sizes;
  for (const PaperSize& size : PAPER_SIZES)
    if (isSheetGroup(size.group)) sizes.push_back(size);
  return sizes;
}

std::optional<Value> createBookletDocument(const BookletSettings& settings, std::string_view locale,
                                           const std::optional<std::string>& units) {
  std::string sheetId =
      settings.sheetPaperId.empty() ? defaultBookletSheet(locale) : settings.sheetPaperId;
  double pages = std::isfinite(settings.pages) ? settings.pages : 1;
  std::optional<BookletPlan> plan =
      planBooklet(sheetId, settings.binding, std::clamp(pages, 1.0, double(BOOKLET_MAX_PAGES)));
  if (!plan) return std::nullopt;
  std::string binding = settings.binding == "side" ? "side" : "saddle";
  DocumentOptions options;
  options.locale = std::string(locale);
  options.width = plan->page.width;
  options.height = plan->page.height;
  options.margins = settings.margins;
  options.pageCount = plan->pageCount;
  options.facingPages = true;
  options.binding = binding;
  options.bindingEdge = settings.edge == "right" ? "right" : "left";
  Value doc = createDocument(options);
  // A NaN would pass through std::clamp unchanged, so non-finite creep is replaced before
  // clamping.
  double creep = std::isfinite(settings.creep) ? settings.creep : 0;
  Value booklet = Value::object({{"sheetPaperId", sheetId},
                                 {"sheetWidth", plan->sheet.width},
                                 {"sheetHeight", plan->sheet.height},
                                 {"creep", std::clamp(creep, 0.0, BOOKLET_MAX_CREEP)}});
  Value setup = doc["setup"]
                    .with("paperId", plan->pagePaperId.value_or("custom"))
                    .with("facingPages", true)
                    .with("booklet", booklet);
  doc = doc.with("setup", setup);
  // Without units, or with "auto", the document keeps what createDocument gave it.
  if (units && *units != "auto") doc = doc.with("units", *units);
  return doc;
}

long long bookletPagesToAdd(std::size_t pageCount, std::string_view binding) {
  if (binding != "saddle") return 0;
  // The outer remainder turns a full 4 into 0: 6 pages need 2 more, 8 need none.
  return static_cast<long long>((4 - pageCount % 4) % 4);
}

// Returns -1 for an unknown sheet, with the draft untouched, 0 for bindings other than saddle, and
// otherwise the result of padding to a multiple of 4.
long long convertToBooklet(Draft& doc, const BookletConversion& options) {
  std::optional<BookletSize> size = bookletPageSize(options.sheetPaperId);
  if (!size) return -1;
  // Read before setPageSetup, as the old size, margins and creep are needed further down.
  Value setup = doc.get(keyPath("setup"));
  double oldWidth = setup["width"].asNumber();
  double oldHeight = setup["height"].asNumber();
  std::optional<PaperSize> match = findPaperSize(size->page.width, size->page.height);
  setPageSetup(doc,
               Value::object({{"paperId", match ? match->id : std::string_view("custom")},
                              {"width", size->page.width},
                              {"height", size->page.height}}),
               options.scaleItems ? ContentScaling::Scale : ContentScaling::Keep);
  // Scaling the content does not touch the margins, so they are scaled here with the same factors:
  // top and bottom by height, inside and outside by width.
  Value margins = setup["margins"];
  if (options.scaleItems && oldWidth > 0 && oldHeight > 0) {
    double sx = size->page.width / oldWidth;
    double sy = size->page.height / oldHeight;
    margins = margins.with("top", margins["top"].asNumber() * sy)
                  .with("bottom", margins["bottom"].asNumber() * sy)
                  .with("inside", margins["inside"].asNumber() * sx)
                  .with("outside", margins["outside"].asNumber() * sx);
  }
  // Applies without scaling too, since margins kept from a larger page could otherwise leave no
  // room on the smaller one.
  keepWithin(margins, "inside", "outside", size->page.width);
  keepWithin(margins, "top", "bottom", size->page.height);
  doc.set({std::string("setup"), std::string("margins")}, margins);

  std::string binding = options.binding == "side" ? "side" : "saddle";
  setBinding(doc, binding, options.edge);
  double creep = setup["booklet"].isObject() ? setup["booklet"]["creep"].asNumber() : 0;
  doc.set({std::string("setup"), std::string("booklet")},
          Value::object({{"sheetPaperId", options.sheetPaperId},
                         {"sheetWidth", size->sheet.width},
                         {"sheetHeight", size->sheet.height},
                         {"creep", creep}}));
  if (binding != "saddle") return 0;
  return static_cast<long long>(padToMultiple(doc, 4));
}

}  // namespace brisle::model
