/*
 * Turns short template descriptions into publication records. The constructor creates a document
 * in a draft; the frame, shape and picture methods then build an item record, lay the caller's
 * extra members over it, add it to the draft and return its id. Those ids are what link() takes to
 * chain text frames. finish() ends the sequence by freezing the draft into the value a template
 * returns.
 */
#include "template_builder.h"

#include <stdexcept>

#include "brisle/model/chain_ops.h"
#include "brisle/model/color.h"
#include "brisle/model/factories.h"
#include "brisle/model/item_ops.h"
#include "brisle/model/page_sizes.h"
#include "brisle/model/schema.h"
#include "brisle/model/text.h"

namespace brisle::editor::templates {

// The components of these shared colours are fractions from 0 to 1, not bytes.
Value inkColor() {
  return model::rgb(0.13, 0.15, 0.2);
}
Value redColor() {
  return model::rgb(0.86, 0.28, 0.2);
}
Value navyColor() {
  return model::rgb(0.11, 0.2, 0.38);
}
Value creamColor() {
  return model::rgb(0.97, 0.94, 0.88);
}
Value tealColor() {
  return model::rgb(0.05, 0.47, 0.5);
}
Value whiteColor() {
  return model::rgb(1, 1, 1);
}

namespace {

// Only one of the two paper ids is used. For the poster's setup that is "us-tabloid" in a letter
// region and "iso-a3" elsewhere. The single margin value is applied to all four sides.
model::DocumentOptions documentOptions(const TemplateSetup& setup, bool letterRegion) {
  model::DocumentOptions options;
  options.locale = std::string(setup.locale);
  options.title = setup.title;
  options.paperId = std::string(letterRegion ? setup.paper.usPaper : setup.paper.isoPaper);
  options.orientation = std::string(setup.orientation);
  options.pageCount = setup.pageCount;
  options.facingPages = false;
  options.columns = model::ColumnOptions{setup.columns, 18};
  options.margins = {setup.margin, setup.margin, setup.margin, setup.margin};
  return options;
}

// The region is decided by the locale's default paper, whichever paper the template itself asks
// for.
bool isLetterRegion(std::string_view locale) {
  return model::defaultPaperForLocale(locale).id == "us-letter";
}

// `extra`'s members laid over the record.
Value overlaid(const Value& record, const Value& extra) {
  // The merge is shallow: a member of `extra` replaces the whole value under its key, so a nested
  // object must be passed complete.
  model::ObjectBuilder out(record);
  for (const model::Member& member : extra.members())
    out.set(member.key, member.value);
  return std::move(out).build();
}

Value run(std::string_view text, const Value& chars) {
  return Value::object({{"text", text}, {"styleId", nullptr}, {"props", chars}});
}

Value storyOf(const std::vector<Paragraph>& paragraphs) {
  std::vector<Value> records;
  for (const Paragraph& paragraph : paragraphs) {
    // The first run is made even when the text is empty, so a paragraph has at least one run; the
    // ready-made runs follow in their given order.
    std::vector<Value> runs = {run(paragraph.text, paragraph.chars)};
    runs.insert(runs.end(), paragraph.moreRuns.begin(), paragraph.moreRuns.end());
    records.push_back(Value::object({{"styleId", paragraph.styleId},
                                     {"props", paragraph.para},
                                     {"runs", Value::array(std::move(runs))}}));
  }
  return model::createStory().with("paragraphs", Value::array(std::move(records)));
}

}  // namespace

Value pageNumberRun(const Value& chars) {
  return run(model::FIELD_TEXT, chars).with("field", "pageNumber");
}

// isLetterRegion() is called twice because draft_ is declared, and so initialised, before
// letterRegion_. Reading the member in draft_'s initialiser would use it before it has a value.
TemplateBuilder::TemplateBuilder(const TemplateSetup& setup)
    : draft_(model::createDocument(documentOptions(setup, isLetterRegion(setup.locale)))),
      letterRegion_(isLetterRegion(setup.locale)) {
  // The size is read back from the created document, so it is the one its setup really holds.
  width_ = draft_.base()["setup"]["width"].asNumber();
  height_ = draft_.base()["setup"]["height"].asNumber();
}

// Pages and masters are never added or removed while a template is built.
std::string TemplateBuilder::pageId(std::size_t index) const {
  return draft_.base()["pages"][index]["id"].asString();
}

std::string TemplateBuilder::masterId() const {
  return draft_.base()["masters"][0]["id"].asString();
}

std::string TemplateBuilder::textFrame(std::string_view containerId, const Rect& box,
                                       const std::vector<Paragraph>& paragraphs,
                                       const Value& frame) {
  // The story comes first because the frame record needs its id; both then go into the draft in
  // one call.
  Value story = storyOf(paragraphs);
  Value item = overlaid(model::createTextFrame(box, story["id"].asStringView()), frame);
  model::addTextFrameWithStory(draft_, containerId, item, story);
  return item["id"].asString();
}

std::string TemplateBuilder::shape(std::string_view containerId, const Rect& box,
                                   const Value& geometry, const Value& fill, const Value& stroke,
                                   const Value& extra) {
  Value item = model::createShape(box, geometry);
  model::ObjectBuilder record(item);
  // A null fill is written as an explicit "no fill" record, and a null stroke as a stroke of width
  // 0. `extra` is laid over last, so it can replace either of them.
  record.set("fill", fill.isNull() ? model::noFill() : model::solidFill(fill));
  record.set("stroke", model::plainStroke(stroke, stroke.isNull() ? 0 : 1));
  item = overlaid(std::move(record).build(), extra);
  model::addItem(draft_, containerId, item);
  return item["id"].asString();
}

std::string TemplateBuilder::picturePlaceholder(std::string_view containerId, const Rect& box,
                                                const Value& clip) {
  Value item = model::createPictureFrame(box);
  // Anything but an object, including the default null, leaves the new frame's own clip untouched.
  if (clip.isObject()) item = item.with("clip", clip);
  model::addItem(draft_, containerId, item);
  return item["id"].asString();
}

void TemplateBuilder::link(std::string_view from, std::string_view to) {
  // Any result but Linked throws, so a wrong chain in a template stops the build instead of
  // yielding separate frames.
  if (model::linkFrames(draft_, from, to) != model::LinkResult::Linked)
    throw std::logic_error("template frames could not be linked");
}

Value TemplateBuilder::finish() && {
  return std::move(draft_).freeze();
}

Value ellipseGeometry() {
  return Value::object({{"kind", "ellipse"}});
}

Value lineGeometry() {
  return Value::object({{"kind", "line"}});
}

Value starGeometry(int points, double innerRatio) {
  return Value::object({{"kind", "star"}, {"points", points}, {"innerRatio", innerRatio}});
}

}  // namespace brisle::editor::templates
