#pragma once

// The layout half of autoflow (brisle/model/autoflow.h holds the steps).
// A run starts from a publication and its layout and, while the story
// overflows and the page budget lasts, plans the next step, applies it to a
// scratch version that nothing records, and lays that out. A step is kept
// when the new frame received text or the story now fits; a step whose
// frame stays empty while the story still overflows (a paragraph too large
// for any frame of that size) ends the run, so it never adds pages that
// cannot help.
//
// Given the engine itself, a run does not lay out whole versions: it goes
// on with the story's flow through each new frame, so a long import costs
// one flow of the story rather than one layout per page, with the same
// steps kept.

#include <functional>
#include <string_view>

#include "brisle/model/autoflow.h"
#include "brisle/model/value.h"
#include "brisle/typeset/layout/document_layout.h"

namespace brisle::typeset {

class TypesetEngine;

using LayoutFunction = std::function<DocumentLayout(const model::Value& doc)>;

// The layout reports the story as overflowing, or, when the story has no
// entry, the layout of its last frame does.
bool storyOverflows(const model::Value& doc, const DocumentLayout& layout,
                    std::string_view storyId);

// The steps that flow the frame's story onto new pages. A frame that is not
// a text frame gives an empty plan that does not overflow.
model::AutoflowPlan planAutoflow(const model::Value& doc, const DocumentLayout& layout,
                                 std::string_view frameId, const model::AutoflowOptions& options,
                                 const LayoutFunction& layoutOf);
model::AutoflowPlan planAutoflow(const model::Value& doc, const DocumentLayout& layout,
                                 std::string_view frameId, const model::AutoflowOptions& options,
                                 TypesetEngine& engine);

// A whole run without a history, for batch work: the publication after the
// run (the same version when nothing was kept) and what the run did.
struct AutoflowOutcome {
  model::Value doc;
  model::AutoflowResult result;
};
AutoflowOutcome autoflowDocument(const model::Value& doc, std::string_view frameId,
                                 const model::AutoflowOptions& options, TypesetEngine& engine);

}  // namespace brisle::typeset
