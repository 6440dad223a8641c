/*
 * Builds a birthday card as two landscape pages, the outside and the inside of a sheet folded down
 * the middle. Everything is placed relative to that fold: the front and the greeting inside use
 * the right half, and a small credit line sits on the left half of the outside. The left half of
 * the inside stays empty.
 */
#include "template_builder.h"
#include "template_catalogue.h"

namespace brisle::editor::templates {

Value buildGreetingCard(std::string_view locale) {
  TemplateBuilder doc(
      {.locale = locale, .title = "Greeting card", .orientation = "landscape", .pageCount = 2});
  const double w = doc.width(), h = doc.height();
  const double half = w / 2;
  const Value deepPink = model::rgb(0.76, 0.15, 0.36);
  const Value centred = Value::object({{"align", "center"}});
  const Value middle = Value::object({{"verticalAlign", "middle"}});

  // Page 1 is the outside of the folded sheet: back on the left, front on
  // the right.
  const std::string outside = doc.pageId(0);
  doc.shape(outside, {half, 0, half, h}, model::rectGeometry(), model::rgb(1, 0.91, 0.94));
  // The row loop below draws six stars and indexes this array directly, so the two counts have to
  // change together, along with the 6 and 5 in the gap calculation.
  const Value starColors[] = {redColor(),  model::rgb(0.98, 0.69, 0.15), model::rgb(0.3, 0.7, 0.35),
                              tealColor(), model::rgb(0.35, 0.4, 0.85),  deepPink};
  // Five equal gaps share what six stars and two margins of 36 leave over. On a page 792 points
  // wide, half is 396 and the gap is (396 - 72 - 204) / 5 = 24, so the last star ends 36 points
  // from the right edge.
  const double star = 34, gap = (half - 72 - 6 * star) / 5;
  for (int index = 0; index < 6; ++index)
    doc.shape(outside, {half + 36 + index * (star + gap), h * 0.2, star, star},
              starGeometry(5, 0.45), starColors[index]);
  // Starts 18 points below the stars. Its position and height both scale with the page height,
  // while the star size stays fixed.
  doc.textFrame(outside, {half + 36, h * 0.2 + star + 18, half - 72, h * 0.55},
                {{.text = "Happy Birthday!",
                  .styleId = "ps_title",
                  .para = centred,
                  .chars = Value::object({{"fontFamily", model::FONT_SERIF},
                                          {"fontStyle", "italic"},
                                          {"fontSize", 44},
                                          {"color", deepPink}})}},
                middle);
  // The 24-point frame ends 36 points above the bottom edge, within the back half of the sheet.
  doc.textFrame(outside, {36, h - 36 - 24, half - 72, 24},
                {{.text = "Made with Brisle DTP",
                  .para = centred,
                  .chars = Value::object({{"fontSize", 8}, {"color", model::rgb(0.5, 0.5, 0.5)}})}},
                middle);

  const std::string inside = doc.pageId(1);
  const Value message =
      Value::object({{"fontFamily", model::FONT_SERIF}, {"fontSize", 16}, {"color", inkColor()}});
  doc.textFrame(
      inside, {half + 36, 36, half - 72, h - 72},
      {
          {.text = "Wishing you a wonderful year ahead,", .para = centred, .chars = message},
          {.text = "with love",
           .para = Value::object({{"align", "center"}, {"spaceBefore", 24}}),
           .chars = message.with("fontStyle", "italic")},
      },
      middle);
  return std::move(doc).finish();
}

}  // namespace brisle::editor::templates
