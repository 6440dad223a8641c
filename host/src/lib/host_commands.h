#pragma once

// The fourteen commands the editor calls on the host, behind one entry point
// that the command scheme of the window feeds. This unit knows the wire
// contract (argument names, results, messages) and the rules behind each
// command; everything that needs the window (dialogs, the menu bar, starting
// the desktop's opener) goes through `HostPlatform`, so the logic runs in
// tests without a display.
//
// Every command is tagged with the thread it must run on: main-thread
// commands are short and run inside the request callback; async commands may
// block (file input and output, the font scan, waiting for a dialog) and run
// on the worker pool.

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "files/file_access.h"
#include "files/file_grants.h"
#include "files/recent_files.h"
#include "fonts/font_index.h"
#include "lib/menu_description.h"
#include "lib/startup_files.h"

namespace brisle::host {

// A refusal with the message the editor shows as is.
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the window provides to the commands. Implementations raise
// CommandError (or MenuSpecError for menus) with the message for the editor.
class HostPlatform {
 public:
  virtual ~HostPlatform() = default;
  // Local paths in the dialog's order; nullopt when cancelled. May be called
  // from a worker thread and blocks until the user answers.
  virtual std::optional<std::vector<std::string>> pickOpenFiles(
      const std::optional<std::string>& title, const std::vector<DialogFilter>& filters,
      bool multiple) = 0;
  virtual std::optional<std::string> pickSaveFile(const std::string& suggestedName,
                                                  const std::vector<DialogFilter>& filters) = 0;
  // Replaces the menu bar; main thread.
  virtual void setAppMenu(const std::vector<MenuSpec>& menus) = 0;
  // Starts "xdg-open" with `target` as its only argument, without waiting.
  virtual void launchOpener(const std::string& target) = 0;
};

// The state shared by all commands; each member guards itself.
struct HostState {
  HostState(std::vector<std::string> startupFiles, FontIndex::Scanner scanner,
            std::optional<std::string> configDirectory);

  PendingOpens pendingOpens;
  FileGrants grants;
  FontIndex fonts;
  RecentFiles recent;
};

enum class CommandThread { Main, Async };

// The thread a command runs on; nullopt for names that are no command.
std::optional<CommandThread> commandThread(std::string_view command);

struct CommandCall {
  std::string command;
  // The JSON arguments, or null when the body was raw bytes.
  nlohmann::json args = nlohmann::json::object();
  std::optional<std::vector<std::uint8_t>> rawBody;
  std::map<std::string, std::string> headers;  // names in lower case
};

// Results keep their keys in the order written (`SystemFont` fields go out
// in a fixed order).
using ResultJson = nlohmann::ordered_json;

struct CommandReply {
  enum class Kind { Json, Bytes, Error };
  Kind kind = Kind::Json;
  ResultJson json;
  std::vector<std::uint8_t> bytes;
  std::string error;

  static CommandReply value(ResultJson json) { return {Kind::Json, std::move(json), {}, {}}; }
  static CommandReply raw(std::vector<std::uint8_t> bytes) {
    return {Kind::Bytes, nullptr, std::move(bytes), {}};
  }
  static CommandReply failure(std::string message) {
    return {Kind::Error, nullptr, {}, std::move(message)};
  }
};

class HostCommands {
 public:
  HostCommands(HostState& state, HostPlatform& platform) : state_(state), platform_(platform) {}

  // Runs the command on the calling thread; never throws for a refusal.
  CommandReply run(const CommandCall& call);

 private:
  ResultJson dispatch(const CommandCall& call, CommandReply& rawReply);

  HostState& state_;
  HostPlatform& platform_;
};

ResultJson toJson(const SystemFont& font);

}  // namespace brisle::host
