#pragma once

// The building blocks every template is made of: a new publication set up
// for the locale, text frames with a new story of paragraphs (each with an
// optional paragraph style and local paragraph and character properties on
// its single run), shapes with a solid fill or none and an optional
// outline, empty picture frames, and links between frames. Coordinates are
// points from the page's top-left corner.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/model/color.h"
#include "brisle/model/defaults.h"
#include "brisle/model/draft.h"
#include "brisle/model/geometry.h"
#include "brisle/model/schema.h"
#include "brisle/model/value.h"

namespace brisle::editor::templates {

using model::Rect;
using model::Value;

// The colours the templates share.
Value inkColor();
Value redColor();
Value navyColor();
Value creamColor();
Value tealColor();
Value whiteColor();

struct TemplatePaper {
  std::string_view usPaper = "us-letter";
  std::string_view isoPaper = "iso-a4";
};

struct TemplateSetup {
  std::string_view locale;
  std::string title;
  TemplatePaper paper;
  std::string_view orientation = "portrait";
  int pageCount = 1;
  int columns = 1;
  double margin = 36;
};

struct Paragraph {
  std::string text;
  Value styleId;  // null: the default paragraph style
  Value para = Value::object();
  Value chars = Value::object();
  // Runs after the first (a field, say); each a complete run record.
  std::vector<Value> moreRuns = {};
};

// A field run showing the page number of the page the text is laid out on.
Value pageNumberRun(const Value& chars);

class TemplateBuilder {
 public:
  explicit TemplateBuilder(const TemplateSetup& setup);

  double width() const { return width_; }
  double height() const { return height_; }
  bool letterRegion() const { return letterRegion_; }
  std::string pageId(std::size_t index) const;
  std::string masterId() const;

  // Returns the frame's id. `frame` members (verticalAlign, insets, fill…)
  // are laid over the new frame's.
  std::string textFrame(std::string_view containerId, const Rect& box,
                        const std::vector<Paragraph>& paragraphs, const Value& frame = Value());
  // `fill` and `stroke` are colours or null; a stroke is 1 pt wide.
  std::string shape(std::string_view containerId, const Rect& box, const Value& geometry,
                    const Value& fill, const Value& stroke = Value(), const Value& extra = Value());
  std::string picturePlaceholder(std::string_view containerId, const Rect& box,
                                 const Value& clip = Value());
  // Joins `to` after `from` in `from`'s story.
  void link(std::string_view from, std::string_view to);

  Value finish() &&;

 private:
  model::Draft draft_;
  double width_ = 0;
  double height_ = 0;
  bool letterRegion_ = false;
};

Value ellipseGeometry();
Value lineGeometry();
Value starGeometry(int points, double innerRatio);

}  // namespace brisle::editor::templates
