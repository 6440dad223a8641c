#pragma once

// The paragraph builder that the Markdown and HTML converters share. It
// collects runs into an open paragraph and decides, when the paragraph ends,
// whether it is kept: only paragraphs with text, or ones explicitly marked
// to survive empty (lines of a code block, a paragraph ended by a break).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/model/value.h"

namespace brisle::import {

// How a run is formatted: a character style, local properties and a link.
struct RunFormat {
  model::Value styleId;  // null: no character style
  model::Value props = model::Value::object();
  std::optional<std::string> link;

  // The override's style and link when it has them; props overlaid.
  RunFormat combinedWith(const RunFormat& override) const;
  // A copy with one property set (or removed, for a null value).
  RunFormat withProp(std::string_view name, model::Value value) const;
};

class ParagraphBuilder {
 public:
  // Ends the open paragraph and begins a new one.
  void start(model::Value styleId = nullptr, model::Value props = model::Value::object(),
             bool keepWhenEmpty = false);
  // Appends a run; begins an unstyled paragraph when none is open.
  void text(std::string_view text, const RunFormat& format);
  void keep();
  void end();
  // Ends the open paragraph and adds a finished one after it.
  void append(model::Value paragraph);

  bool isOpen() const { return open_.has_value(); }
  std::string currentText() const;
  // Whether the open paragraph holds anything but white space.
  bool hasVisibleText() const { return open_ && open_->visible; }
  // Removes trailing spaces from the last runs, back to the first run that
  // keeps text.
  void trimTrailingSpaces();

  std::vector<model::Value> finish();

 private:
  struct Run {
    std::string text;
    RunFormat format;
  };
  struct Open {
    model::Value styleId;
    model::Value props;
    bool keep = false;
    std::vector<Run> runs;
    bool visible = false;
  };

  std::optional<Open> open_;
  std::vector<model::Value> paragraphs_;
};

// A paragraph record with one run of text.
model::Value simpleParagraph(std::string_view text, const model::Value& styleId = nullptr,
                             const model::Value& props = model::Value::object(),
                             const model::Value& runStyleId = nullptr);

// Adds `warning` unless it is already there.
void addWarningOnce(std::vector<std::string>& warnings, std::string_view warning);

}  // namespace brisle::import
