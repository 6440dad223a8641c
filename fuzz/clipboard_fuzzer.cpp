// Feeds arbitrary text to the private clipboard format's reader and, when
// it yields a payload, pastes it into a fresh editor: whatever another
// program or page put on the clipboard must neither crash the reader nor
// the paste, and a payload read must write back to a text that reads again.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "brisle/editor/clipboard.h"
#include "brisle/editor/editor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brisle::editor;
  std::optional<ClipboardPayload> payload =
      readClipboardJson({reinterpret_cast<const char*>(data), size});
  if (!payload) return 0;
  if (!readClipboardJson(writeClipboardJson(*payload))) __builtin_trap();
  Editor editor{Services{}};
  pastePayload(editor, *payload);
  clipboardHtml(*payload);
  return 0;
}
