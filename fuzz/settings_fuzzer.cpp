// Feeds arbitrary stored text to the settings reader: it never throws,
// every known member of what it gives is acceptable, and storing that
// record and reading it back gives the same record.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "brisle/editor/settings.h"
#include "brisle/model/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brisle;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const model::Value settings = editor::loadSettings(text);
  const model::Value defaults = editor::defaultSettings();
  for (const model::Member& member : defaults.members())
    if (!editor::isValidSetting(member.key, settings[member.key])) __builtin_trap();
  const std::string stored = editor::settingsText(settings);
  if (editor::settingsText(editor::loadSettings(stored)) != stored) __builtin_trap();
  return 0;
}
