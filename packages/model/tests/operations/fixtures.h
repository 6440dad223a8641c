/*
 * Builds small publication values and checks them after an edit. Tests usually start with
 * twoPageDocument, put items on a page with withItems and add the matching stories with withStory;
 * these helpers return a new value and leave their argument alone. An edit then goes through
 * edited or runChange, and the result is read with the id helpers, expectBox and brokenInvariants.
 * The builders do not check that frames and stories agree, so the test must supply both sides of
 * each link.
 */
#pragma once

// Small publications for the operation tests, built from the real
// factories, and a checker for the invariants every edit must keep.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "brisle/model/defaults.h"
#include "brisle/model/factories.h"
#include "brisle/model/geometry.h"
#include "brisle/model/items.h"
#include "brisle/model/text.h"
#include "brisle/model/transaction.h"
#include "brisle/model/value.h"

namespace brisle::model::testing {

using Ids = std::vector<std::string>;

// Two A4 pages (595.28 × 841.89 pt, margins 36) on the first master.
inline Value twoPageDocument() {
  DocumentOptions options;
  options.paperId = "iso-a4";
  options.pageCount = 2;
  return createDocument(options);
}

inline std::string pageId(const Value& doc, std::size_t index) {
  return doc["pages"][index]["id"].asString();
}

// The factory supplies the other members. Only the id is replaced, so that tests can refer to
// items by fixed names.
inline Value shape(std::string id, double x, double y, double width, double height) {
  return createShape({x, y, width, height}).with("id", id);
}

// Stores the story id without creating a story. Add one with withStory whose frameIds contain this
// frame, or brokenInvariants will report it.
inline Value frame(std::string id, std::string storyId, double x, double y, double width = 100,
                   double height = 50) {
  return createTextFrame({x, y, width, height}, storyId).with("id", id);
}

inline Value groupOf(std::string id, std::vector<Value> children) {
  // The bounds must be gathered before children is moved into the array in the return statement.
  std::vector<Rect> bounds;
  for (const Value& child : children)
    bounds.push_back(itemBounds(child));
  return createGroup(Value::array(std::move(children)), unionBounds(bounds)).with("id", id);
}

// The frame ids are given in chain order. An empty list suits a story that the tested operation is
// meant to tie to a frame itself.
inline Value storyOf(std::string id, std::string_view text, Ids frameIds) {
  std::vector<Value> frames(frameIds.begin(), frameIds.end());
  return createStory(text, nullptr, id).with("frameIds", Value::array(std::move(frames)));
}

// Replaces the whole item list of the page, so items already there are lost unless they are passed
// again.
inline Value withItems(const Value& doc, std::size_t page, std::vector<Value> items) {
  return setIn(doc, {std::string("pages"), page, std::string("items")},
               Value::array(std::move(items)));
}

// Stores the story under its own id, replacing one that is already there.
inline Value withStory(const Value& doc, const Value& story) {
  return setIn(doc, {std::string("stories"), story["id"].asString()}, story);
}

// Gives only the new version. Use runChange directly where a test must know whether anything
// changed.
inline Value edited(const Value& doc, const ChangeProcedure& procedure) {
  return runChange(doc, procedure).version;
}

inline std::vector<std::string> itemIds(const Value& items) {
  std::vector<std::string> ids;
  for (const Value& item : items.elements())
    ids.push_back(item["id"].asString());
  return ids;
}

// The ids run from the bottom of the stack to the top and cover the page's own list only, not the
// children of groups.
inline Ids pageItemIds(const Value& doc, std::size_t page = 0) {
  return itemIds(doc["pages"][page]["items"]);
}

inline Ids frameIdsOf(const Value& doc, std::string_view storyId) {
  Ids ids;
  for (const Value& id : doc["stories"][storyId]["frameIds"].elements())
    ids.push_back(id.asString());
  return ids;
}

inline void expectBox(const Value& item, Rect box, double tolerance = 1e-9) {
  EXPECT_NEAR(item["x"].asNumber(), box.x, tolerance) << item["id"].asString();
  EXPECT_NEAR(item["y"].asNumber(), box.y, tolerance) << item["id"].asString();
  EXPECT_NEAR(item["width"].asNumber(), box.width, tolerance) << item["id"].asString();
  EXPECT_NEAR(item["height"].asNumber(), box.height, tolerance) << item["id"].asString();
}

// Every invariant of the publication that the item, chain and table
// operations can break; an empty list when all hold.
inline std::vector<std::string> brokenInvariants(const Value& doc) {
  std::vector<std::string> broken;
  // The tolerance grows with the size: about 1e-6 near 0 and 6e-4 near 600. Sums of many column
  // widths would fail an exact comparison through rounding.
  auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-6 * (1 + std::fabs(a)); };
  if (doc["pages"].empty()) broken.push_back("no pages");

  std::set<std::string> itemIdsSeen;
  std::map<std::string, std::string> frameStory;   // frame id → story id
  std::map<std::string, std::string> frameRegion;  // frame id → "pages" or master id
  std::map<std::string, int> cellStoryUses;
  for (const ContainerRef& container : itemLists(doc)) {
    // Pages share a single region name, so a chain may run from page to page. A master uses its
    // own id for both of its sides, so a chain may join those but not leave the master.
    std::string region = container.kind == ContainerKind::Page ? std::string("pages")
                                                               : container.master["id"].asString();
    for (const Value& item : flattenItems(container.items())) {
      std::string id = item["id"].asString();
      // The set spans all lists, so an id used on a page and again on a master is caught too.
      if (!itemIdsSeen.insert(id).second) broken.push_back("duplicate item id " + id);
      if (item["width"].asNumber() < 0 || item["height"].asNumber() < 0)
        broken.push_back("negative size " + id);
      std::string type = item["type"].asString();
      if (type == "text") {
        frameStory[id] = item["storyId"].asString();
        frameRegion[id] = region;
      } else if (type == "group") {
        if (item["children"].empty()) broken.push_back("empty group " + id);
        // The stored box of a group is derived data. Recomputing it here catches an edit that
        // moved, resized or removed a child without refreshing the groups around it.
        Rect box = itemBounds(item);
        if (!near(box.x, item["x"].asNumber()) || !near(box.y, item["y"].asNumber()) ||
            !near(box.width, item["width"].asNumber()) ||
            !near(box.height, item["height"].asNumber()))
          broken.push_back("group bounds " + id);
        // A group must hold no turn or flip of its own. Its separate angle member is not checked
        // here.
        if (item["rotation"].asNumber() != 0 || item["flipH"].isTrue() || item["flipV"].isTrue())
          broken.push_back("group rotation or flip " + id);
      } else if (type == "table") {
        std::size_t rows = item["rows"].size();
        std::size_t cols = item["cols"].size();
        if (item["cells"].size() != rows) broken.push_back("table rows " + id);
        double width = 0;
        double height = 0;
        for (const Value& col : item["cols"].elements())
          width += col["width"].asNumber();
        for (const Value& row : item["rows"].elements())
          height += row["height"].asNumber();
        if (!near(width, item["width"].asNumber()) || !near(height, item["height"].asNumber()))
          broken.push_back("table size " + id);
        // Rules lie between and around the cells, so there is one more than there are rows or
        // columns: 2 rows need 3 horizontal entries.
        if (item["borders"]["horizontal"].size() != rows + 1 ||
            item["borders"]["vertical"].size() != cols + 1)
          broken.push_back("table rules " + id);
        for (std::size_t r = 0; r < item["cells"].size(); ++r) {
          const Value& row = item["cells"][r];
          if (row.size() != cols) broken.push_back("table cols " + id);
          for (std::size_t c = 0; c < row.size(); ++c) {
            const Value& cell = row[c];
            ++cellStoryUses[cell["storyId"].asString()];
            // A missing span counts as 1. In a table of 2 rows, a cell in row index 1 with rowSpan
            // 2 gives 1 + 2 = 3 and reaches past the end.
            if (r + cell["rowSpan"].asNumber(1) > rows || c + cell["colSpan"].asNumber(1) > cols)
              broken.push_back("span past the table " + id);
          }
        }
      }
    }
  }

  const Value& stories = doc["stories"];
  // First direction, from frames to stories. This has to wait until all lists have been read,
  // because the frames of a chain may lie on different pages and cell stories may turn up later
  // than a frame that shows them.
  for (const auto& [frameId, storyId] : frameStory) {
    const Value& story = stories[storyId];
    if (!story.isObject()) {
      broken.push_back("frame " + frameId + " shows a missing story");
      continue;
    }
    // Counts instead of searching, so a frame listed twice is reported as well as one left out.
    int listed = 0;
    for (const Value& id : story["frameIds"].elements())
      listed += id.asString() == frameId;
    if (listed != 1) broken.push_back("frame " + frameId + " not listed once in its story");
    if (cellStoryUses.count(storyId)) broken.push_back("frame shows a cell story " + storyId);
  }
  // Two cells with one story would change together when either is edited, so each story may be
  // used by just one cell.
  for (const auto& [storyId, uses] : cellStoryUses) {
    if (uses != 1) broken.push_back("cell story shared " + storyId);
    if (!stories[storyId].isObject()) broken.push_back("missing cell story " + storyId);
  }
  // Other direction, from stories to frames. It finds what the first pass cannot see: stories
  // nothing shows and ids left behind after a frame was deleted or moved to another story.
  for (const Member& member : stories.members()) {
    const Value& story = member.value;
    if (story["paragraphs"].empty()) broken.push_back("story without paragraphs " + member.key);
    for (const Value& paragraph : story["paragraphs"].elements()) {
      if (paragraph["runs"].empty()) broken.push_back("paragraph without runs " + member.key);
    }
    std::set<std::string> regions;
    // An entry must name an existing text frame whose storyId points back here. Only such frames
    // count towards the regions of the chain.
    for (const Value& id : story["frameIds"].elements()) {
      auto shown = frameStory.find(id.asString());
      if (shown == frameStory.end() || shown->second != member.key)
        broken.push_back("story " + member.key + " lists a frame that does not show it");
      else
        regions.insert(frameRegion[id.asString()]);
    }
    if (regions.size() > 1) broken.push_back("chain across regions " + member.key);
    // A story without frames is legal only when a table cell uses it; otherwise its text could not
    // be reached.
    if (story["frameIds"].empty() && !cellStoryUses.count(member.key))
      broken.push_back("story without frames " + member.key);
  }
  return broken;
}

}  // namespace brisle::model::testing
