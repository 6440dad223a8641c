/*
 * Fills one page with ten identical business cards, two across and five down. The page width
 * chooses between inch-based and metric card sizes, and the grid is then centred on the sheet.
 * Each card is drawn from its own top-left corner as an outline, a colour stripe and a text frame,
 * so the layout inside a card doesn't depend on its place in the grid.
 */
#include <cmath>

#include "template_builder.h"
#include "template_catalogue.h"

namespace brisle::editor::templates {

namespace {

// There are 72 points to an inch and 25.4 millimetres to an inch. The divisor is a double, so the
// division keeps its fraction.
constexpr double POINTS_PER_MM = 72 / 25.4;
constexpr int CARD_COLUMNS = 2;
constexpr int CARD_ROWS = 5;

}  // namespace

Value buildBusinessCards(std::string_view locale) {
  TemplateBuilder doc({.locale = locale, .title = "Business cards", .margin = 30});
  const double w = doc.width(), h = doc.height();
  // US cards on Letter-wide paper, European ones elsewhere.
  const bool letterWide = std::abs(w - 612) <= 1;
  // 252 by 144 points is 3.5 by 2 inches. The metric card, 85 by 55 mm, comes to about 240.9 by
  // 155.9 points.
  const double cardWidth = letterWide ? 252 : 85 * POINTS_PER_MM;
  const double cardHeight = letterWide ? 144 : 55 * POINTS_PER_MM;
  // On a 612 by 792 page this leaves 54 points at each side and 36 above and below. The cards
  // touch, so neighbours share a cut line.
  const double left = (w - CARD_COLUMNS * cardWidth) / 2;
  const double top = (h - CARD_ROWS * cardHeight) / 2;
  const std::string page = doc.pageId(0);
  const Value contact = Value::object({{"fontSize", 8}, {"color", inkColor()}});
  const Value tight = Value::object({{"spaceAfter", 0}});
  const Value noInsets = Value::object({{"top", 0}, {"right", 0}, {"bottom", 0}, {"left", 0}});

  for (int row = 0; row < CARD_ROWS; ++row) {
    for (int col = 0; col < CARD_COLUMNS; ++col) {
      const double x = left + col * cardWidth, y = top + row * cardHeight;
      doc.shape(page, {x, y, cardWidth, cardHeight}, model::rectGeometry(), Value(),
                model::rgb(0.75, 0.75, 0.78), Value::object({{"name", "Trim guide"}}));
      doc.shape(page, {x, y, 8, cardHeight}, model::rectGeometry(), redColor());
      // The text starts 24 points in, 16 clear of the 8-point stripe, and ends 16 points from the
      // right edge. Zero insets keep the frame from adding to those distances.
      doc.textFrame(page, {x + 24, y + 16, cardWidth - 40, cardHeight - 32},
                    {
                        {.text = "Alex Morgan",
                         .chars = Value::object(
                             {{"fontSize", 14}, {"fontWeight", 700}, {"color", inkColor()}})},
                        {.text = "Creative Director",
                         .para = Value::object({{"spaceAfter", 14}}),
                         .chars = Value::object({{"fontSize", 9}, {"color", redColor()}})},
                        {.text = "+1 555 010 2040", .para = tight, .chars = contact},
                        {.text = "alex.morgan@studio.example", .para = tight, .chars = contact},
                        {.text = "www.studio.example", .para = tight, .chars = contact},
                    },
                    Value::object({{"insets", noInsets}}));
    }
  }
  return std::move(doc).finish();
}

}  // namespace brisle::editor::templates
