#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace brisle::cli {

// What a sub-command receives: its own arguments (without the program and
// command names) and the streams to report on. The exit status is returned.
struct CommandContext {
  std::vector<std::string> args;
  std::ostream& out;
  std::ostream& err;
};

struct CommandSpec {
  const char* name;
  const char* usage;    // e.g. "info FILE.bdtp"
  const char* summary;  // one line for the help text
  int (*run)(CommandContext& context);
};

// Commands register themselves from static initialisers in their own
// translation units; the executable links them directly, so none is dropped.
class CommandRegistry {
 public:
  static void add(const CommandSpec& command);
  static const std::vector<CommandSpec>& all();
  static const CommandSpec* find(const std::string& name);
};

struct RegisterCommand {
  explicit RegisterCommand(const CommandSpec& command) { CommandRegistry::add(command); }
};

// Exit statuses shared by all commands.
inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_FAILURE_STATUS = 1;  // the operation was refused or failed
inline constexpr int EXIT_USAGE = 2;           // the command line was wrong

}  // namespace brisle::cli
