/*
 * Builds a two-page newsletter with a masthead on the first page and two text columns on each. The
 * footer goes on the master page, while the articles are joined into one story that starts in the
 * first column and flows through four linked frames. Column tops differ between the pages because
 * only the first has a masthead, but all four end at the same height above the footer.
 */
#include "template_builder.h"
#include "template_catalogue.h"

namespace brisle::editor::templates {

namespace {

// Each entry becomes one body paragraph. Adjacent string pieces are joined by the language and
// only a comma ends an article, so a lost comma silently merges two of them and shifts the
// headings placed by count. Pieces need their own space at the join, which is why some begin with
// one. The combined length also decides how far the story fills the four columns.
constexpr const char* ARTICLE_TEXTS[] = {
    "Autumn has come to the valley, and with it the busiest season of our little town. The "
    "market moves back into the covered hall on the first Saturday of the month, the library "
    "opens its reading room in the evenings again, and the choir is looking for new voices. In "
    "this issue you will find the dates, the people behind them and a few stories from the "
    "summer that we did not want to keep to ourselves. Our thanks go to everyone who sent in "
    "pictures and letters over the summer; there were more than ever, and we are sorry that we "
    "could print only a few of them.",
    "The harvest festival on the green drew more visitors than ever. Forty stalls sold apples, "
    "cheese, bread and jam; the brass band played until the rain arrived, and the tug of war "
    "between the two ends of the high street ended, as every year, in a disputed draw. Thanks "
    "go to the volunteers who put up the tents at dawn and took them down again in the dark. Next "
    "year the festival committee hopes to add a second stage for local bands and a quiet corner "
    "for families with small children, and it is looking for helpers with a van.",
    "Work on the footbridge over the mill stream is almost finished. The council expects to "
    "open it before the first frost, which means the path to the station will no longer need "
    "the long way round by the road. Until then please keep to the signed diversion and mind "
    "the machines that are still on the site during the day. The new bridge is wide enough for "
    "bicycles and pushchairs, and its railings were made in the old forge on Mill Lane, which "
    "reopened this spring after twenty years.",
    "Our youth football club celebrates its twenty-fifth year. What began with a borrowed ball "
    "and two coats for goalposts now counts six teams and a small clubhouse that the players' "
    "parents built themselves. The anniversary match against the neighbouring village takes "
    "place on the last Sunday of October; everyone is welcome to cheer. Former players are invited "
    "to a reunion in the clubhouse after the match; please tell the secretary by the middle of the "
    "month if you plan to come, so that there is enough soup for all.",
    "The library has a new corner for local history. Old maps, photographs and the parish "
    "records of two centuries can now be looked at on request, and the librarians are happy to "
    "help with family research. If you have pictures of the town in a drawer at home, they "
    "would love to make copies for the collection. The reading room also has a new table for chess "
    "and draughts, and the Thursday story hour for children under six is back, with a different "
    "reader from the town each week."
    " New readers are always wanted: if you would enjoy reading aloud for half an hour, speak to "
    "the librarians, who will happily lend you a pile of favourite books to choose from.",
    "Winter timetables for the buses start next month. The late service on Fridays stays, but "
    "the early Sunday bus is dropped for lack of passengers. The full timetable hangs in the "
    "post office window and can be taken home from the counter in the town hall. Drivers ask "
    "passengers to have the fare ready when they board, and remind everyone that the stop outside "
    "the school moves to the other side of the road during the building work."
    " The council has also promised a shelter with a bench at the stop by the green, where many "
    "older passengers wait in all weathers; work should start before Christmas.",
    "A new bakery has opened in the former shoe shop on Church Lane. Its owners trained in "
    "the city and came back to the town where they grew up; their rye bread has already "
    "become a Saturday habit for many readers who wrote to us about it. On Sundays they bake only "
    "to order, so leave your name on the list by the till on Friday if you want a loaf; the "
    "cinnamon buns, we are told, go within the first hour."
    " The owners also want to start a baking morning for children in the school holidays, when "
    "young bakers can shape their own rolls, watch them rise and take them home warm in a paper "
    "bag.",
    "The allotment society reports a record pumpkin of sixty-two kilos, grown by a member who "
    "would rather not be named and who claims that the secret is talking to the plant every "
    "morning. The society has three plots free for next spring and a waiting list that is, "
    "for once, short. Members meet on the first Monday of the month in the church hall, where the "
    "autumn talk will be about keeping bees in a small garden and about which flowers they like "
    "best."
    " Visitors are welcome, and there is always tea. The society also lends out its two seed "
    "drills and the long-handled loppers, which can be booked at the hut by the gate on Saturday "
    "mornings.",
    "Finally, a reminder that the gazette is written by its readers. Send us your news, "
    "letters and photographs by the twentieth of each month, and we will do our best to find "
    "a place for them. We look forward to hearing from you. Until next time, enjoy the colours of "
    "the season, and do look after one another as the evenings draw in."
    " The next issue appears in time for the winter market, with the programme of the carol "
    "concert, the opening hours over the holidays and, as every year, the results of the great "
    "soup contest.",
};

}  // namespace

Value buildNewsletter(std::string_view locale) {
  TemplateBuilder doc(
      {.locale = locale, .title = "The Brisle Gazette", .pageCount = 2, .columns = 2});
  const double w = doc.width(), h = doc.height();
  // Outer margins of 36 and a gutter of 18 are taken off before halving. At a width of 612 each
  // column is 261 wide, the second starts at 315 and it ends at 576, leaving 36 on the right.
  const double column = (w - 72 - 18) / 2;
  // The columns stop 14 points above the footer rule, which lies 34 points from the bottom edge.
  const double textBottom = h - 48;

  const Value grey = model::rgb(0.45, 0.45, 0.5);
  const std::string master = doc.masterId();
  // A height of zero makes the line horizontal. The empty value stands in the fill position, and
  // the grey after it is the stroke.
  doc.shape(master, {36, h - 34, w - 72, 0}, lineGeometry(), Value(), model::rgb(0.7, 0.7, 0.75));
  // The frame starts 3 points under the rule and ends 9 points above the page edge. Its insets are
  // set explicitly, with 4 points on top and none elsewhere, so that the small line fits the
  // 22-point height.
  doc.textFrame(
      master, {36, h - 31, w - 72, 22},
      {{.text = "The Brisle Gazette · page ",
        .para = Value::object({{"align", "center"}, {"spaceAfter", 0}}),
        .chars = Value::object({{"fontSize", 9}, {"color", grey}}),
        .moreRuns = {pageNumberRun(Value::object({{"fontSize", 9}, {"color", grey}}))}}},
      Value::object(
          {{"insets", Value::object({{"top", 4}, {"right", 0}, {"bottom", 0}, {"left", 0}})}}));

  const std::string first = doc.pageId(0), second = doc.pageId(1);
  const double mastheadHeight = 120;
  // The masthead runs to the page edges, unlike the text, and belongs to the first page only. The
  // title frame inside it keeps 12 points clear above and below.
  doc.shape(first, {0, 0, w, mastheadHeight}, model::rectGeometry(), navyColor());
  doc.textFrame(
      first, {36, 12, w - 72, mastheadHeight - 24},
      {
          {.text = "The Brisle Gazette",
           .styleId = "ps_title",
           .para = Value::object({{"spaceAfter", 0}}),
           .chars = Value::object(
               {{"color", whiteColor()}, {"fontFamily", model::FONT_SERIF}, {"fontSize", 40}})},
          {.text = "Issue 12 · Autumn",
           .chars = Value::object({{"fontSize", 11}, {"tracking", 80}, {"color", whiteColor()}})},
      },
      Value::object({{"verticalAlign", "middle"}}));

  // Headings and articles form a single list of paragraphs, so the text can break at any column
  // and not just between articles.
  std::vector<Paragraph> story = {{.text = "Welcome to the new season", .styleId = "ps_h1"}};
  int count = 0;
  for (const char* text : ARTICLE_TEXTS) {
    story.push_back({.text = text, .styleId = "ps_body"});
    // A heading needs something after it, so none follows the last article.
    if (++count % 3 == 0 && count < 9)
      story.push_back({.text = "News in brief", .styleId = "ps_h2"});
  }
  // Leaves 24 points below the masthead, so the first page's columns start at 144. On a page 792
  // points high they are 600 tall, against 708 for those on the second page, which start at 36.
  const double top = mastheadHeight + 24;
  const std::string a = doc.textFrame(first, {36, top, column, textBottom - top}, story);
  // This frame and the two on the second page begin with one empty paragraph; their visible text
  // comes from the overflow of the first.
  const std::string b =
      doc.textFrame(first, {36 + column + 18, top, column, textBottom - top}, {{.text = ""}});
  const std::string c = doc.textFrame(second, {36, 36, column, textBottom - 36}, {{.text = ""}});
  const std::string d =
      doc.textFrame(second, {36 + column + 18, 36, column, textBottom - 36}, {{.text = ""}});
  // Linking needs the identifiers of both frames, so it follows their creation. The chain runs
  // left column, right column, then the same on the second page; changing this order would change
  // the order in which the story is read.
  doc.link(a, b);
  doc.link(b, c);
  doc.link(c, d);
  // The builder is given up here, so further frames or links must be added before this point.
  return std::move(doc).finish();
}

}  // namespace brisle::editor::templates
