#pragma once

// Copying items: cloning, duplicating in place and pasting.
//
// A copy gets new ids throughout (the prefix of an item's id is its type)
// and its own stories, so it never shares text with the original. All the
// copies made by one call share their story handling: the first copied
// frame of a story gets a copy of the whole story, and later copied frames
// of that story join it, in the order they had in the original chain. So
// copying one frame of a chain gives a single frame holding the whole text,
// and copying a whole chain gives a new chain with the same text. Every
// copied table cell gets a copy of its own story.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/model/draft.h"
#include "brisle/model/value.h"

namespace brisle::model {

// Copies of the items offset by (dx, dy); the stories made for them are
// added to the publication, the copies themselves are not placed.
std::vector<Value> cloneItems(Draft& doc, std::span<const Value> items, double dx = 0,
                              double dy = 0);

// Copies the items (locked ones too) and places each copy directly above
// its original in the same list; returns the new ids in the order of `ids`.
std::vector<std::string> duplicateItems(Draft& doc, std::span<const std::string> ids,
                                        double dx = 12, double dy = 12);

// Copies items from elsewhere (the clipboard) onto the top of a container.
// `extraStories` (story id → story) are the stories the items show, read as
// if they were part of the publication; only the stories made for the
// copies are added. A container that does not exist yields no ids.
std::vector<std::string> pasteItems(Draft& doc, std::string_view containerId,
                                    std::span<const Value> items, const Value& extraStories,
                                    double dx = 0, double dy = 0);

}  // namespace brisle::model
