#pragma once

// Autoflow: text that overflows its frame continues onto the following
// pages, one new frame per page, each a copy of the chain's last frame and
// linked at the end of the story's chain.
//
// The rule needs the layout to know whether the story still overflows, but
// the model cannot see the layout engine. It is therefore split in two:
// this header plans and applies single steps and finishes a run with the
// blank pages that keep the sides of later pages; the loop that lays out a
// scratch version after each step lives beside the layout engine
// (brisle/typeset/layout/autoflow.h). The editor's command and the batch
// converter both run that loop and then apply the kept steps here, inside
// one "Autoflow" transaction for the editor.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/model/draft.h"
#include "brisle/model/value.h"

namespace brisle::model {

inline constexpr std::size_t AUTOFLOW_MAX_PAGES = 200;
inline constexpr std::string_view AUTOFLOW_LABEL = "Autoflow";

struct AutoflowOptions {
  std::size_t maxPages = AUTOFLOW_MAX_PAGES;  // pages the run may add
  bool reuseEmptyPages = false;               // an empty next page takes the frame
};

// One page of the run: the frame continues the story on page `pageIndex`,
// which is either an existing empty page or `newPage`, inserted there.
struct AutoflowStep {
  std::size_t pageIndex = 0;
  std::optional<Value> newPage;
  Value frame;  // appended to the page's items and to the story's chain
};

struct AutoflowPlan {
  std::string storyId;
  std::vector<AutoflowStep> steps;  // the kept steps, in order
  bool overflow = false;            // the story still overflows after them
};

struct AutoflowResult {
  std::size_t pagesAdded = 0;  // pages the steps inserted
  std::size_t framesAdded = 0;
  bool overflow = false;
  std::size_t blankPagesAdded = 0;  // kept sides and saddle multiples of 4

  friend bool operator==(const AutoflowResult&, const AutoflowResult&) = default;
};

// The next step of a story: its last frame copied onto the page after its
// own, with a new id and no name, mirrored across the page when facing
// pages put the two pages on different sides. Nothing when the last frame
// is not a text frame on a document page.
std::optional<AutoflowStep> planAutoflowStep(const Value& doc, std::string_view storyId,
                                             bool reuseEmptyPages);

// Inserts the step's page when it has one, appends the frame to the page's
// items and its id to the end of the story's `frameIds`.
void applyAutoflowStep(Draft& doc, std::string_view storyId, const AutoflowStep& step);

// Applies every step of the plan, then the blank pages: one after the last
// step's page when an odd number of pages was added to a facing publication
// and that page is not the last, so later pages keep their sides; and, with
// saddle binding, pages with the last page's master up to a multiple of 4.
// Nothing happens for a plan without steps.
AutoflowResult applyAutoflowPlan(Draft& doc, const AutoflowPlan& plan);

// The notice the editor shows after a run that added pages: "Added 3 pages
// with linked text boxes." or "... — the text still overflows."; empty when
// no page was added.
std::string autoflowNotice(const AutoflowResult& result);

}  // namespace brisle::model
