/*
 * Keeps one list of commands sorted by name, which add fills and all and find read.
 */
#include "command_registry.h"

#include <algorithm>
#include <cstring>

namespace brisle::cli {

namespace {
std::vector<CommandSpec>& registry() {
  // Built on first use, so add works from other translation units' static initialisers in whatever
  // order they run.
  static std::vector<CommandSpec> commands;
  return commands;
}
}  // namespace

void CommandRegistry::add(const CommandSpec& command) {
  auto& commands = registry();
  auto at = std::lower_bound(
      commands.begin(), commands.end(), command,
      [](const CommandSpec& a, const CommandSpec& b) { return std::strcmp(a.name, b.name) < 0; });
  // A repeated name goes in front of the earlier entry, so find returns the newer one.
  commands.insert(at, command);
}

const std::vector<CommandSpec>& CommandRegistry::all() {
  return registry();
}

const CommandSpec* CommandRegistry::find(const std::string& name) {
  for (const auto& command : registry()) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

}  // namespace brisle::cli
