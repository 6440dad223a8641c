/*
 * Collects runs of text into one open paragraph at a time and turns each finished paragraph into a
 * model record. Starting or appending a paragraph, or finishing the builder, first closes the open
 * one, so the records stay in document order. Closing is where a paragraph is dropped or kept and
 * where its neighbouring runs are merged. The formats that come with the runs are plain values,
 * combined by copying.
 */
#include "text/paragraph_builder.h"

#include <algorithm>

#include "brisle/model/text.h"

namespace brisle::import {
namespace {

// Members of `over` replace those of the same key in `base`; the remaining base members stay.
model::Value overlay(const model::Value& base, const model::Value& over) {
  if (over.empty()) return base;
  model::ObjectBuilder merged(base);
  for (const model::Member& member : over.members())
    merged.set(member.key, member.value);
  return std::move(merged).build();
}

// Settles the shape of a run: a style that is not a string becomes null, props that are not an
// object become an empty one, and "link" is present only when there is a link.
model::Value runRecord(std::string_view text, const RunFormat& format) {
  std::vector<model::Member> members = {
      {"text", text},
      {"styleId", format.styleId.isString() ? format.styleId : model::Value()},
      {"props", format.props.isObject() ? format.props : model::Value::object()}};
  if (format.link) members.push_back({"link", *format.link});
  return model::Value::object(std::move(members));
}

model::Value paragraphRecord(const model::Value& styleId, const model::Value& props,
                             std::vector<model::Value> runs) {
  return model::Value::object({{"styleId", styleId.isString() ? styleId : model::Value()},
                               {"props", props.isObject() ? props : model::Value::object()},
                               {"runs", model::Value::array(std::move(runs))}});
}

bool sameFormat(const RunFormat& a, const RunFormat& b) {
  return a.link == b.link && a.styleId == b.styleId && model::equivalent(a.props, b.props);
}

}  // namespace

// An override can replace a style or link but cannot clear one, because a missing value means that
// the base's is kept.
RunFormat RunFormat::combinedWith(const RunFormat& override) const {
  RunFormat combined;
  combined.styleId = override.styleId.isString() ? override.styleId : styleId;
  combined.props = overlay(props, override.props);
  combined.link = override.link ? override.link : link;
  return combined;
}

RunFormat RunFormat::withProp(std::string_view name, model::Value value) const {
  RunFormat copy = *this;
  copy.props = value.isNull() ? props.without(name) : props.with(name, std::move(value));
  return copy;
}

void ParagraphBuilder::start(model::Value styleId, model::Value props, bool keepWhenEmpty) {
  // The open paragraph has to be closed before `open_` is overwritten, or its runs would be lost.
  end();
  open_ = Open{std::move(styleId), std::move(props), keepWhenEmpty, {}};
}

void ParagraphBuilder::text(std::string_view text, const RunFormat& format) {
  if (text.empty()) return;
  if (!open_) open_ = Open{model::Value(), model::Value::object(), false, {}};
  open_->runs.push_back(Run{std::string(text), format});
  // Once set, the flag stays set. Trimming removes only spaces, which never count as visible, so
  // it cannot make the flag wrong.
  if (!open_->visible) {
    open_->visible = text.find_first_not_of(" \t\n\r\f") != std::string_view::npos;
  }
}

void ParagraphBuilder::keep() {
  if (open_) open_->keep = true;
}

void ParagraphBuilder::end() {
  if (!open_) return;
  Open paragraph = std::move(*open_);
  // Moving the value out leaves the optional engaged; without the reset the builder would still
  // report an open paragraph.
  open_.reset();
  // The test is for characters of any kind, not visible ones, so a paragraph of white space alone
  // is kept. Runs can be empty here because trimTrailingSpaces empties them without removing them.
  const bool hasText = std::any_of(paragraph.runs.begin(), paragraph.runs.end(),
                                   [](const Run& run) { return !run.text.empty(); });
  if (!hasText && !paragraph.keep) return;
  // Neighbours that format alike are merged here, in one pass, so that the
  // model's normalisation has little left to do however many pieces of text
  // a converter appended.
  std::vector<Run> merged;
  for (Run& run : paragraph.runs) {
    if (run.text.empty()) continue;
    if (!merged.empty() && sameFormat(merged.back().format, run.format)) {
      merged.back().text += run.text;
    } else {
      merged.push_back(std::move(run));
    }
  }
  std::vector<model::Value> runs;
  for (const Run& run : merged)
    runs.push_back(runRecord(run.text, run.format));
  // A paragraph kept although empty still gets one run, with empty text and no formatting.
  if (runs.empty()) runs.push_back(runRecord("", RunFormat{}));
  paragraphs_.push_back(
      model::normalizeRuns(paragraphRecord(paragraph.styleId, paragraph.props, std::move(runs))));
}

void ParagraphBuilder::append(model::Value paragraph) {
  end();
  paragraphs_.push_back(std::move(paragraph));
}

std::string ParagraphBuilder::currentText() const {
  std::string text;
  if (open_) {
    for (const Run& run : open_->runs)
      text += run.text;
  }
  return text;
}

void ParagraphBuilder::trimTrailingSpaces() {
  if (!open_) return;
  // Trimming crosses run borders: the runs "a " and "  " become "a" and an empty run, which end()
  // later skips. Tabs and line breaks are not trimmed.
  for (auto run = open_->runs.rbegin(); run != open_->runs.rend(); ++run) {
    while (!run->text.empty() && run->text.back() == ' ')
      run->text.pop_back();
    if (!run->text.empty()) return;
  }
}

std::vector<model::Value> ParagraphBuilder::finish() {
  // Without this the paragraph still open would be missing from the result.
  end();
  return std::move(paragraphs_);
}

// Builds the record directly, without a builder, so empty text also gives a paragraph, holding one
// empty run.
model::Value simpleParagraph(std::string_view text, const model::Value& styleId,
                             const model::Value& props, const model::Value& runStyleId) {
  RunFormat format;
  format.styleId = runStyleId;
  std::vector<model::Value> runs = {runRecord(text, format)};
  return paragraphRecord(styleId, props, std::move(runs));
}

void addWarningOnce(std::vector<std::string>& warnings, std::string_view warning) {
  if (std::find(warnings.begin(), warnings.end(), warning) == warnings.end())
    warnings.emplace_back(warning);
}

}  // namespace brisle::import
