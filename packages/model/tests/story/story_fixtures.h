/*
 * Builds story values for the story-operation tests and reads parts of them back. Strings become
 * runs, runs become paragraphs and paragraphs become a story, each helper feeding the next. The
 * functions are inline because several test files include this header, and ordinary definitions
 * would clash when linked.
 */
#pragma once

// Compact stories for the story-operation tests: each paragraph is written
// as a list of runs "text" or "text|b" (bold) or "text|i" (italic).

#include <string>
#include <vector>

#include "brisle/model/json.h"
#include "brisle/model/text.h"
#include "brisle/model/value.h"

namespace brisle::model::testing {

inline Value styledRun(std::string_view written) {
  std::string text(written);
  Value props = Value::object();
  // The split is at the last bar, so "a|b|i" is the text "a|b" in italic.
  if (auto bar = text.rfind('|'); bar != std::string::npos) {
    // The flags are copied before the resize cuts them off.
    std::string flags = text.substr(bar + 1);
    text.resize(bar);
    // Both flags are tested on their own, so "bi" sets weight and style together.
    if (flags.find('b') != std::string::npos) props = props.with("fontWeight", 700);
    if (flags.find('i') != std::string::npos) props = props.with("fontStyle", "italic");
  }
  return Value::object({{"text", text}, {"styleId", nullptr}, {"props", props}});
}

inline Value paragraphOf(std::vector<std::string_view> runs, Value styleId = nullptr,
                         Value props = Value::object()) {
  // Runs are kept as written: empty runs and equal neighbours are not merged, and {""} gives one
  // empty run.
  std::vector<Value> values;
  for (std::string_view run : runs)
    values.push_back(styledRun(run));
  return Value::object(
      {{"styleId", styleId}, {"props", props}, {"runs", Value::array(std::move(values))}});
}

inline Value storyOf(std::vector<Value> paragraphs) {
  return Value::object({{"id", "story_t"},
                        {"frameIds", Value::array()},
                        {"paragraphs", Value::array(std::move(paragraphs))}});
}

// Paragraph texts, for quick comparisons.
inline std::vector<std::string> texts(const Value& story) {
  std::vector<std::string> result;
  for (const Value& paragraph : story["paragraphs"].elements()) {
    result.push_back(paragraphText(paragraph));
  }
  return result;
}

// This is a reference, not a copy, so use it while the story is alive and unchanged.
inline const Value& runOf(const Value& story, std::size_t para, std::size_t run) {
  return story["paragraphs"][para]["runs"][run];
}

// Just the exact weight that the "b" flag writes counts as bold, so 600 or 800 would not.
inline bool isBold(const Value& run) {
  return run["props"]["fontWeight"].asNumber() == 700;
}

}  // namespace brisle::model::testing
