#pragma once

// Frame chains. A story flows through the text frames listed in its
// `frameIds`, in that order; every text frame is in exactly one story's
// chain. Linking appends a frame (and the frames that follow it) to
// another frame's chain; breaking a link cuts a chain in two, the text
// staying with the first part.
//
// Linking is refused for anything but two different text frames, for the
// stories of table cells, across the boundary between document pages and a
// master (or between two masters), and inside one story. Taking a frame
// whose story already has text needs the user's confirmation, because that
// text then moves to the end of the other story.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "brisle/model/draft.h"
#include "brisle/model/value.h"

namespace brisle::model {

// Why a link is refused (`LinkCheck::reason`).
inline constexpr std::string_view LINK_NOT_TEXT = "not-text";
inline constexpr std::string_view LINK_IN_TABLE = "in-table";
inline constexpr std::string_view LINK_MASTER_PAGE = "master-page";
inline constexpr std::string_view LINK_CYCLE = "cycle";
inline constexpr std::string_view LINK_SAME_STORY = "same-story";

// The warnings shown for refused links.
inline constexpr std::string_view LINK_MESSAGE_MASTER_PAGE =
    "Master-page text boxes can only be linked to other boxes on the same master page.";
inline constexpr std::string_view LINK_MESSAGE_SAME_STORY =
    "That box is already part of this story.";
inline constexpr std::string_view LINK_MESSAGE_CYCLE =
    "That box comes earlier in this chain; linking it would create a loop.";
inline constexpr std::string_view LINK_MESSAGE_IN_TABLE = "Table cells can’t be linked.";
inline constexpr std::string_view LINK_MESSAGE_NOT_TEXT = "Only text boxes can be linked.";
inline constexpr std::string_view LINK_MESSAGE_OTHER = "Those boxes can’t be linked.";

// The confirmation asked before a frame with text joins another chain.
inline constexpr std::string_view LINK_CONFIRM_TITLE = "Link to a box that has text";
inline constexpr std::string_view LINK_CONFIRM_QUESTION =
    "Move this box's text to the end of the story?";
inline constexpr std::string_view LINK_CONFIRM_DETAIL =
    "The box you clicked already contains text. Linking adds that text after the end of the "
    "current story, and the box joins the chain.";
inline constexpr std::string_view LINK_CONFIRM_ACCEPT = "Move Text and Link";
inline constexpr std::string_view LINK_CONFIRM_CANCEL = "Cancel";
// The label of the edit transaction that links confirmed frames.
inline constexpr std::string_view LINK_TRANSACTION_LABEL = "Link text boxes";

// The warning for a refusal reason; LINK_MESSAGE_OTHER for any other.
std::string_view linkRefusalMessage(std::string_view reason);

struct LinkCheck {
  bool ok = false;
  std::string reason;  // one of the LINK_* reasons when not ok
  // The target starts its own chain (or is not listed in it) and that story
  // has text, which linking would move.
  bool targetHasText = false;
};

enum class LinkResult : std::uint8_t { Invalid, NeedsConfirm, Linked };
// "invalid", "needs-confirm" or "linked".
std::string_view linkResultName(LinkResult result);

struct LinkOptions {
  // Move the target's text to the end of the source story without asking.
  bool allowNonEmpty = false;
};

// Some run has text; a field counts as text.
bool storyHasText(const Value& story);
// Some table cell anywhere in the publication uses the story.
bool isTableStory(const Value& doc, std::string_view storyId);

LinkCheck canLink(const Value& doc, std::string_view fromId, std::string_view toId);

// Makes the target (with the frames after it in its chain, or its whole
// chain when it starts one) follow the source frame in the source's story.
LinkResult linkFrames(Draft& doc, std::string_view fromId, std::string_view toId,
                      const LinkOptions& options = {});

// Cuts the chain after the frame; the frames after it get a new empty story
// in the style of the old story's first paragraph.
void breakForwardLink(Draft& doc, std::string_view frameId);
// Cuts the chain before the frame.
void breakBackwardLink(Draft& doc, std::string_view frameId);

// The neighbours of a frame in its story's chain.
std::optional<std::string> nextFrame(const Value& doc, std::string_view frameId);
std::optional<std::string> previousFrame(const Value& doc, std::string_view frameId);

}  // namespace brisle::model
