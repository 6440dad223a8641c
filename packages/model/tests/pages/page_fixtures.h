#pragma once

// Publications for the page-structure tests, and the check every change
// must pass: the invariants hold afterwards and the inverse patches give
// back exactly the publication before.

#include <gtest/gtest.h>

#include "../operations/fixtures.h"
#include "brisle/model/patch.h"

namespace brisle::model::testing {

// `count` A4 pages, facing when asked, on the first master, each page with
// one frame of the chain of "story_body" in page order ("text_0", ...).
inline Value chainedDocument(int count, bool facing) {
  DocumentOptions options;
  options.paperId = "iso-a4";
  options.pageCount = count;
  options.facingPages = facing;
  Value doc = createDocument(options);
  Ids frames;
  for (int i = 0; i < count; ++i) {
    std::string id = "text_" + std::to_string(i);
    frames.push_back(id);
    doc = withItems(doc, static_cast<std::size_t>(i), {frame(id, "story_body", 36, 36)});
  }
  return withStory(doc, storyOf("story_body", "body", frames));
}

// Runs the change, checks the invariants and the exact undo, and returns
// the new version.
inline Value changedAndUndoable(const Value& doc, const ChangeProcedure& procedure) {
  Change change = runChange(doc, procedure);
  EXPECT_TRUE(brokenInvariants(change.version).empty())
      << ::testing::PrintToString(brokenInvariants(change.version));
  EXPECT_EQ(applyPatches(change.version, change.inverse), doc);
  EXPECT_EQ(applyPatches(doc, change.patches), change.version);
  return change.version;
}

// The first item id of each page, "-" for an empty page.
inline Ids firstItemPerPage(const Value& doc) {
  Ids ids;
  for (const Value& page : doc["pages"].elements())
    ids.push_back(page["items"].empty() ? std::string("-") : page["items"][0]["id"].asString());
  return ids;
}

}  // namespace brisle::model::testing
