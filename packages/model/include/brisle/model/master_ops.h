#pragma once

// Master pages. A master shows its items and guides behind every page that
// names it; a two-page master also has a left side shown behind the left
// pages of a facing publication. The left side can start empty or as a
// copy of the master's own (right) side, or as its mirror image, which is
// what symmetric spreads need: outside folios, running heads aligned to the
// outer edge.
//
// Every operation edits a draft and is meant to run inside an edit
// transaction. Copies get new ids and stories of their own, so editing one
// side never changes the other.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/model/draft.h"
#include "brisle/model/value.h"

namespace brisle::model {

// The name a new master gets when none is given: the letter after the
// masters there are, "B-Master" for the second.
std::string nextMasterName(const Value& doc);

// Appends a new master and returns it.
Value addMaster(Draft& doc, std::optional<std::string> name = std::nullopt);
// Pages showing the master show none afterwards; the stories of its items
// (both sides) go with it.
void deleteMaster(Draft& doc, std::string_view id);
void renameMaster(Draft& doc, std::string_view id, std::string_view name);

enum class MasterLeftMode : std::uint8_t { SingleSided, Empty, CopyRight, MirrorRight };

// "empty", "copy-right" or "mirror-right"; anything else is single-sided.
MasterLeftMode masterLeftModeFromName(std::string_view name);

// Replaces the master's left side; the stories of the replaced one go.
void setMasterLeft(Draft& doc, std::string_view masterId, MasterLeftMode mode);

// The item mirrored across a page of the given width: its box moves to the
// other side, rotation turns the other way, and a group mirrors its
// children and takes their new bounds.
Value mirroredItem(const Value& item, double pageWidth);

// After items were dragged on a spread: items whose centre lies beyond the
// edge of their page move to the neighbouring page of the spread (or the
// other side of a two-page master). Returns the ids that moved.
std::vector<std::string> moveItemsAcrossSpread(Draft& doc, std::span<const std::string> ids);

}  // namespace brisle::model
