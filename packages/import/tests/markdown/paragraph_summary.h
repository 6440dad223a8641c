/*
 * Turns converted paragraphs into strings that tests can compare and print. The overload for a
 * list calls the one for a single paragraph and keeps the order.
 */
#pragma once

// A compact, readable rendering of converted paragraphs for the tests:
// "style|props|runs", each run as text{charStyle,props,link}.

#include <string>
#include <vector>

#include "brisle/model/json.h"
#include "brisle/model/value.h"

namespace brisle::import::testing_support {

inline std::string summarize(const model::Value& paragraph) {
  std::string out = paragraph["styleId"].isNull() ? "-" : paragraph["styleId"].asString();
  // Empty props are left out, so a plain paragraph reads "- | [text]" and expected lines name just
  // what differs.
  if (!paragraph["props"].empty()) out += " " + model::toJson(paragraph["props"]);
  out += " |";
  for (const model::Value& run : paragraph["runs"].elements()) {
    out += " [" + run["text"].asString() + "]";
    if (run["styleId"].isString()) out += "@" + run["styleId"].asString();
    if (!run["props"].empty()) out += model::toJson(run["props"]);
    // The target follows an arrow after style and props, as in "[y]->/y".
    if (run.has("link")) out += "->" + run["link"].asString();
  }
  return out;
}

inline std::vector<std::string> summarize(const std::vector<model::Value>& paragraphs) {
  std::vector<std::string> out;
  for (const model::Value& paragraph : paragraphs)
    out.push_back(summarize(paragraph));
  return out;
}

}  // namespace brisle::import::testing_support
