/*
 * Lays out a one-page flyer in three horizontal zones: a dark title band, a body with a picture
 * beside the programme, and a ticket strip at the foot. The band and foot heights are settled
 * first, and the body takes the space between them. A round accent straddles the lower edge of the
 * band, and the text frames on both sides of that edge are placed to avoid it.
 */
#include "template_builder.h"
#include "template_catalogue.h"

namespace brisle::editor::templates {

Value buildFlyer(std::string_view locale) {
  TemplateBuilder doc({.locale = locale, .title = "Summer Jazz Night"});
  const double w = doc.width(), h = doc.height();
  const std::string page = doc.pageId(0);
  const double bandHeight = h * 0.42;
  const double footHeight = 70;
  // Two margins of 36 and a gutter of 18 come off the width, so a page 612 points wide gives
  // columns of 261.
  const double column = (w - 72 - 18) / 2;

  doc.shape(page, {0, 0, w, bandHeight}, model::rectGeometry(), navyColor());
  // Half of the 120-point circle lies above the band's edge and half below. Its right side is 48
  // points from the page edge, so at a width of 612 it spans 444 to 564.
  doc.shape(page, {w - 36 - 120 - 12, bandHeight - 60, 120, 120}, ellipseGeometry(), redColor());
  doc.textFrame(
      page, {36, 48, w - 72 - 150, bandHeight - 72},
      {
          {.text = "SATURDAY 18 JULY · DOORS 7 PM",
           .styleId = "ps_subtitle",
           .chars = Value::object({{"color", model::rgb(1, 0.82, 0.3)},
                                   {"fontWeight", 700},
                                   {"fontSize", 13},
                                   {"tracking", 120}})},
          {.text = "Summer Jazz Night",
           .styleId = "ps_title",
           .para = Value::object(
               {{"lineSpacing", Value::object({{"mode", "multiple"}, {"value", 0.95}})}}),
           .chars = Value::object(
               {{"color", whiteColor()}, {"fontFamily", model::FONT_SERIF}, {"fontSize", 54}})},
          {.text = "Live music on the terrace of the Old Harbour Hall",
           .styleId = "ps_subtitle",
           .chars = Value::object({{"color", model::rgb(0.85, 0.88, 0.95)}})},
      },
      Value::object({{"verticalAlign", "bottom"}}));

  const double bodyTop = bandHeight + 36;
  // Both body frames end here, 24 points above the foot strip.
  const double bodyBottom = h - footHeight - 24;
  doc.picturePlaceholder(page, {36, bodyTop, column, bodyBottom - bodyTop});
  doc.textFrame(
      page, {36 + column + 18, bandHeight + 84, column, bodyBottom - bandHeight - 84},
      {
          {.text = "Line-up", .styleId = "ps_h2", .chars = Value::object({{"color", redColor()}})},
          {.text = "The Harbour Quartet", .styleId = "ps_bullet"},
          {.text = "Mira Solano & the Night Owls", .styleId = "ps_bullet"},
          {.text = "DJ Blue Lantern until late", .styleId = "ps_bullet"},
          {.text = "Food and drinks from local kitchens. Bring a blanket: the "
                   "concert moves indoors if it rains.",
           .styleId = "ps_body",
           .para = Value::object({{"spaceBefore", 8}})},
      });

  doc.shape(page, {0, h - footHeight, w, footHeight}, model::rectGeometry(), creamColor());
  // The frame has the full height of the strip, so middle alignment centres the line in it.
  doc.textFrame(
      page, {36, h - footHeight, w - 72, footHeight},
      {{.text = "Tickets at the door or at harbour-jazz.example",
        .para = Value::object({{"align", "center"}, {"spaceAfter", 0}}),
        .chars = Value::object({{"fontSize", 12}, {"fontWeight", 700}, {"color", inkColor()}})}},
      Value::object({{"verticalAlign", "middle"}}));
  return std::move(doc).finish();
}

}  // namespace brisle::editor::templates
