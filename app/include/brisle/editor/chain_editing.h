#pragma once

// Frame-chain conveniences built on text editing: picking a frame to link
// to, continuing a story on the next page, stepping through a chain and
// flowing an overflowing story onto new pages.
//
// The link operations themselves (checks, refusals, moving text) are the
// model's (brisle/model/chain_ops.h); what lives here is how the editor
// holds a link in progress and what it selects afterwards.

#include <optional>
#include <string>
#include <string_view>

#include "brisle/model/autoflow.h"
#include "brisle/model/value.h"

namespace brisle::editor {

class Editor;
class ApplicationState;

using model::Value;

inline constexpr std::string_view LINK_PICK_NOTICE =
    "Click the text box the story should continue in. You can change pages first. Press Esc "
    "to cancel.";
inline constexpr int LINK_PICK_NOTICE_MS = 5000;
inline constexpr std::string_view CONTINUE_LABEL = "Continue on next page";

// The selected text frame, or the frame being edited; else nothing.
std::optional<std::string> currentTextFrame(const Editor& editor);

// Keeps {"fromFrameId": id} only when the id is a text frame; anything else
// clears the pending link. Notifies only when the source changed.
void setPendingLink(Editor& editor, const Value& link);

// Ends text editing and waits for the frame to link the current frame to;
// false without a current text frame.
bool startLinking(ApplicationState& app, Editor& editor);

// A new frame of the same size on the next page (appended when the frame's
// page is the last), mirrored across facing pages, linked after the frame;
// the next page becomes active and the new frame selected. False when the
// current frame is not a text frame on a document page.
bool continueOnNextPage(Editor& editor);

// Selects the next (+1) or previous (-1) frame of the current frame's chain
// and shows its page. False when there is no such frame.
bool stepInChain(Editor& editor, int direction);

// Flows the frame's story onto new pages while it overflows, in one
// "Autoflow" transaction; records nothing when nothing was kept.
model::AutoflowResult autoflow(Editor& editor, std::string_view frameId,
                               const model::AutoflowOptions& options = {});
// The command: the current frame, at most 200 pages, empty pages reused,
// and the notice of what was added.
model::AutoflowResult autoflowCurrentFrame(ApplicationState& app, Editor& editor);

}  // namespace brisle::editor
