/*
 * Builds the poster template for a locale and returns it as a finished publication. A table
 * supplies the words, font and language of each greeting, and the build function puts a cream
 * background, a circle, a title and the greetings on the first page. The circle and the tops of
 * the text frames scale with the page width, so one layout serves both paper sizes, while font
 * sizes and outer margins stay fixed in points.
 */
#include "template_builder.h"
#include "template_catalogue.h"

namespace brisle::editor::templates {

namespace {

struct Greeting {
  const char* text;
  const char* family;
  double size;
  const char* lang;
  bool rightToLeft;
};

// The order here is the reading order on the poster, since each entry becomes one paragraph of a
// single story.
constexpr Greeting GREETINGS[] = {
    {"أهلاً وسهلاً", "Noto Sans Arabic", 48, "ar", true},
    {"ברוכים הבאים", "Noto Sans Hebrew", 48, "he", true},
    {"ようこそ", "Noto Sans JP", 44, "ja", false},
    {"स्वागत है", "Noto Sans Devanagari", 44, "hi", false},
    {"ยินดีต้อนรับ", "Noto Sans Thai", 44, "th", false},
    {"Καλώς ήρθατε", "Noto Serif", 36, "el", false},
    {"Добро пожаловать", "Noto Serif", 36, "ru", false},
    {"환영합니다", "Noto Sans KR", 40, "ko", false},
    {"欢迎光临", "Noto Sans KR", 40, "zh", false},
};

}  // namespace

Value buildPoster(std::string_view locale) {
  TemplateBuilder doc({.locale = locale,
                       .title = "Welcome poster",
                       .paper = {.usPaper = "us-tabloid", .isoPaper = "iso-a3"},
                       .margin = 48});
  const double w = doc.width(), h = doc.height();
  const std::string page = doc.pageId(0);
  const Value purple = model::rgb(0.44, 0.28, 0.91);

  doc.shape(page, {0, 0, w, h}, model::rectGeometry(), creamColor());
  // Both sides derive from the width, which makes the ellipse a circle, and the negative origin
  // pushes it past the top-left corner: on a page 792 points wide it runs from -118.8 to 514.8
  // both ways.
  doc.shape(page, {-0.15 * w, -0.15 * w, 0.8 * w, 0.8 * w}, ellipseGeometry(), purple, Value(),
            Value::object({{"opacity", 0.9}}));
  doc.textFrame(page, {48, 0.08 * w, 0.6 * w - 48, 0.4 * w},
                {
                    {.text = "Welcome",
                     .styleId = "ps_title",
                     .chars = Value::object(
                         {{"fontSize", 88}, {"fontWeight", 700}, {"color", whiteColor()}})},
                    {.text = "One poster, many scripts.",
                     .styleId = "ps_subtitle",
                     .chars = Value::object({{"fontSize", 22}, {"color", whiteColor()}})},
                });

  std::vector<Paragraph> greetings;
  for (const Greeting& greeting : GREETINGS) {
    // A greeting is one phrase: it may wrap between words, never inside one.
    Value para = Value::object({{"spaceAfter", 18}, {"hyphenate", false}});
    if (greeting.rightToLeft) para = para.with("direction", "rtl");
    greetings.push_back({.text = greeting.text,
                         .para = para,
                         .chars = Value::object({{"fontFamily", greeting.family},
                                                 {"fontSize", greeting.size},
                                                 {"lang", greeting.lang},
                                                 {"color", inkColor()}})});
  }
  // Below the circle, which ends at 0.65 W.
  const double top = 0.68 * w;
  // On a 792 by 1224 page, top is 538.56 and the height 637.44, so the frame ends 48 points above
  // the page's bottom edge.
  doc.textFrame(page, {48, top, w - 96, h - 48 - top}, greetings,
                Value::object({{"columns", Value::object({{"count", 2}, {"gutter", 24}})}}));
  // finish() needs an rvalue and moves the draft out, so nothing may use the builder after this.
  return std::move(doc).finish();
}

}  // namespace brisle::editor::templates
