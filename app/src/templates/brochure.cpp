/*
 * Builds a two-page landscape brochure whose pages are the two sides of a sheet folded into three
 * panels. Both sides share the same panel positions: the outside carries the cover and the contact
 * details, the inside one continuous text. That text is given whole to the first inside frame and
 * runs on through the linked frames beside it.
 */
#include <string>

#include "template_builder.h"
#include "template_catalogue.h"

namespace brisle::editor::templates {

namespace {

// Routes are numbered by their position here. The cover line says "Seven routes", so adding or
// removing an entry means changing that text too.
constexpr const char* ROUTE_TEXTS[] = {
    "From the lighthouse car park the path follows the cliff edge north to Gull Point, with "
    "wide views over the bay. Allow two hours; the last stretch is steep but short.",
    "A gentle loop through the dunes and back along the beach at low tide. Check the tide "
    "tables before you start and keep to the marked boardwalks in the nesting season.",
    "Climb through the oak woods above the harbour to the old signal station, then drop down "
    "to the cove for a swim. Sturdy shoes help on the roots after rain.",
    "The coastal railway path is flat and suits pushchairs and bikes. Cafés at both stations "
    "make it an easy half-day with a stop for lunch.",
    "Follow the river from the mill to its mouth, where seals often rest on the sandbanks. "
    "Binoculars are worth the extra weight on this one.",
    "A long day over the headlands to Saltmarsh village, returning by the afternoon bus. Pack "
    "water and a map: there is no shop on the way.",
    "The short evening walk to the chapel ruins is best at sunset. Take a torch for the way "
    "back through the fields.",
};

}  // namespace

Value buildBrochure(std::string_view locale) {
  TemplateBuilder doc({.locale = locale,
                       .title = "Coastal Walks",
                       .orientation = "landscape",
                       .pageCount = 2,
                       .columns = 3,
                       .margin = 27});
  const double w = doc.width(), h = doc.height();
  // Takes off two outer margins of 27 and two gaps of 54. On a page 792 points wide each panel is
  // 210 wide, and the panels start at 27, 291 and 555. The folds then run through the middle of
  // the gaps, at 264 and 528, which are exact thirds of the sheet.
  const double panel = (w - 54 - 108) / 3;
  auto panelX = [panel](int index) { return 27 + index * (panel + 54); };

  const std::string outside = doc.pageId(0);
  // The colour starts at the fold, half a gap left of the panel, and runs to the page edge: from
  // 528 to 792 in the example above. The right-hand panel is the front once the sheet is folded.
  doc.shape(outside, {panelX(2) - 27, 0, w - panelX(2) + 27, h}, model::rectGeometry(),
            tealColor());
  doc.picturePlaceholder(outside, {panelX(2), 27, panel, h * 0.42}, model::rectGeometry(12));
  // Starts 18 points below the picture. The height takes off 72 for the top margin, that gap and
  // the bottom margin, so the frame ends 27 points above the page edge.
  doc.textFrame(outside, {panelX(2), 27 + h * 0.42 + 18, panel, h * 0.58 - 72},
                {
                    {.text = "Coastal Walks",
                     .styleId = "ps_title",
                     .chars = Value::object({{"color", whiteColor()}, {"fontSize", 36}})},
                    {.text = "Seven routes along the cliffs, coves and dunes",
                     .styleId = "ps_subtitle",
                     .chars = Value::object({{"color", whiteColor()}})},
                });
  // The middle panel becomes the back of the folded sheet. The left panel of this page gets no
  // content.
  doc.textFrame(outside, {panelX(1), 27, panel, h - 54},
                {
                    {.text = "Contact", .styleId = "ps_h3"},
                    {.text = "Visitor centre, Harbour Road 4, Saltmarsh",
                     .styleId = "ps_body",
                     .para = Value::object({{"align", "start"}})},
                    {.text = "walks@saltmarsh.example · 01234 567890",
                     .styleId = "ps_body",
                     .para = Value::object({{"align", "start"}})},
                },
                Value::object({{"verticalAlign", "bottom"}}));

  const std::string inside = doc.pageId(1);
  std::vector<Paragraph> story = {{.text = "Before you set off",
                                   .styleId = "ps_h1",
                                   .chars = Value::object({{"color", tealColor()}})}};
  int number = 1;
  for (const char* text : ROUTE_TEXTS) {
    story.push_back({.text = "Route " + std::to_string(number++), .styleId = "ps_h3"});
    story.push_back({.text = text, .styleId = "ps_body"});
  }
  std::string previous;
  for (int index = 0; index < 3; ++index) {
    const model::Rect box = {panelX(index), 27, panel, h - 54};
    // Only the first frame receives text. The other two start with one empty paragraph and are
    // filled by the overflow once they are linked.
    std::string frame =
        index == 0 ? doc.textFrame(inside, box, story) : doc.textFrame(inside, box, {{.text = ""}});
    // Links follow panel order from left to right, which sets the reading order. The first frame
    // has no predecessor, so previous is still empty on that pass.
    if (!previous.empty()) doc.link(previous, frame);
    previous = frame;
  }
  // Finishing takes the builder as an rvalue, so doc must not be used after this.
  return std::move(doc).finish();
}

}  // namespace brisle::editor::templates
