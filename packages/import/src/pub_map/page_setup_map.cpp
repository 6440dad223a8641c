// The page setup and the row guides of a Publisher publication.

#include <algorithm>
#include <cmath>
#include <vector>

#include "brisle/model/defaults.h"
#include "brisle/model/page_sizes.h"
#include "map_context.h"

namespace brisle::import::pubmap {

using model::Value;

namespace {

// Turns the publication's page settings into a setup whose numbers are finite and in range, and
// derives horizontal guides from it. mapPageSetup has to run first, because rowGuides reads the
// height and the already limited margins from its result and takes only the row count and gutter
// from the source. normalizeAngle stands apart from this and serves the mapping of rotated items.
constexpr double A4_WIDTH = 595.28;
constexpr double A4_HEIGHT = 841.89;
constexpr double MIN_PAGE = 1;
constexpr double MAX_PAGE = 14400;
// Also the upper limit for rows.
constexpr int MAX_COLUMNS = 64;

bool validPageSide(double side) {
  return std::isfinite(side) && side >= MIN_PAGE && side <= MAX_PAGE;
}

}  // namespace

// fmod keeps the sign, so -30 becomes 330. A tiny negative angle can round to exactly 360 when 360
// is added, which the second check turns into 0 to keep the range half open.
double normalizeAngle(double degrees) {
  if (!std::isfinite(degrees)) return 0;
  double angle = std::fmod(degrees, 360.0);
  if (angle < 0) angle += 360;
  if (angle >= 360) angle = 0;
  return angle == 0 ? 0 : angle;  // no negative zero
}

Value mapPageSetup(const PubPageSetup& page, ImportReportBuilder& report) {
  double width = page.widthPt;
  double height = page.heightPt;
  // One bad side replaces both, so that a page never mixes a read width with the A4 height.
  if (!validPageSide(width) || !validPageSide(height)) {
    width = A4_WIDTH;
    height = A4_HEIGHT;
    report.add(ReportSeverity::Approx, "setup.pageSize.invalid",
               "The page size could not be read; A4 was used.");
  }
  const auto paper = model::findPaperSize(width, height);

  model::DocumentOptions options;
  options.width = width;
  options.height = height;
  // Starts from the model's defaults; the values set below replace them field by field.
  model::ObjectBuilder setup(model::createPageSetup(options));
  setup.set("paperId", paper ? Value(paper->id) : Value("custom"));
  setup.set("width", width).set("height", height);

  // Limiting each margin to half the page keeps opposite margins from crossing: on a page 600
  // wide, an inside margin of 400 becomes 300.
  const double maxMarginX = width / 2;
  const double maxMarginY = height / 2;
  setup.set("margins", Value::object({
                           {"top", clampNumber(page.margins.top, 0, maxMarginY, 36)},
                           {"bottom", clampNumber(page.margins.bottom, 0, maxMarginY, 36)},
                           {"inside", clampNumber(page.margins.inside, 0, maxMarginX, 36)},
                           {"outside", clampNumber(page.margins.outside, 0, maxMarginX, 36)},
                       }));
  const double columns =
      clampNumber(std::floor(static_cast<double>(page.columns.count)), 1, MAX_COLUMNS, 1);
  setup.set("columns",
            Value::object({{"count", columns},
                           {"gutter", clampNumber(page.columns.gutterPt, 0, width, 18)}}));
  // Without a positive, finite increment the default setup's grid is left as it is. A small
  // increment is raised, so 0.5 becomes 1.
  if (page.baseline && std::isfinite(page.baseline->incrementPt) &&
      page.baseline->incrementPt > 0) {
    setup.set(
        "baselineGrid",
        Value::object({{"enabled", page.baseline->enabled},
                       {"start", clampNumber(page.baseline->startPt, 0, height, 0)},
                       {"increment", clampNumber(page.baseline->incrementPt, 1, height, 12)}}));
  }
  setup.set("facingPages", page.facingPages);
  return std::move(setup).build();
}

// Each boundary between rows gives a guide where the next row starts and, if there is a gutter,
// one where the previous row ends. Height 800, margins of 50, three rows and a gutter of 20 give
// rows of (700 - 40) / 3 = 220 and guides at 270, 290, 510 and 530. A single row gives none.
std::vector<Value> rowGuides(const PubPageSetup& page, const Value& setup) {
  std::vector<Value> guides;
  const double rows = std::isfinite(static_cast<double>(page.rows.count))
                          ? std::min<double>(page.rows.count, MAX_COLUMNS)
                          : 1;
  if (rows <= 1) return guides;
  const double height = setup["height"].asNumber();
  const double top = setup["margins"]["top"].asNumber();
  const double bottom = setup["margins"]["bottom"].asNumber();
  const double gutter = clampNumber(page.rows.gutterPt, 0, height, 0);
  // Gutters that need more than the space between the margins would make the height negative and
  // run the guides backwards, so it stops at 0.
  const double rowHeight = std::max(0.0, (height - top - bottom - (rows - 1) * gutter) / rows);
  for (int k = 1; k < static_cast<int>(rows); ++k) {
    const double start = top + k * (rowHeight + gutter);
    if (gutter > 0) guides.push_back(Value::object({{"axis", "y"}, {"position", start - gutter}}));
    guides.push_back(Value::object({{"axis", "y"}, {"position", start}}));
  }
  return guides;
}

}  // namespace brisle::import::pubmap
