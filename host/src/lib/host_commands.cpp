/*
 * Runs the editor's commands: gives the thread for a name, checks arguments, applies the access
 * rules and turns the outcome into a reply. A call enters through HostCommands::run, which hands
 * it to dispatch and converts thrown refusals into error replies. JSON results come back as
 * dispatch's return value, raw bytes through its second parameter. The file commands are tied
 * together by state_.grants: startup files and dialog choices are granted there, and adding a
 * recent file, reading and writing consult it.
 */
#include "lib/host_commands.h"

#include "files/scratch_directory.h"
#include "lib/url_rule.h"
#include "lib/utf8.h"
#include "lib/x_path_header.h"

namespace brisle::host {

namespace {

using nlohmann::json;

// The names must match those dispatch compares against; a command added there needs an entry here
// too, or commandThread reports it as unknown. std::less<> allows lookup by string_view without
// building a string.
const std::map<std::string, CommandThread, std::less<>>& commandThreads() {
  static const std::map<std::string, CommandThread, std::less<>> THREADS = {
      {"take_startup_files", CommandThread::Main}, {"recent_files", CommandThread::Main},
      {"add_recent_file", CommandThread::Main},    {"clear_recent_files", CommandThread::Main},
      {"list_system_fonts", CommandThread::Async}, {"read_font", CommandThread::Async},
      {"pick_open_files", CommandThread::Async},   {"pick_save_file", CommandThread::Async},
      {"read_file", CommandThread::Async},         {"write_file", CommandThread::Async},
      {"temp_dir", CommandThread::Main},           {"open_path", CommandThread::Main},
      {"open_url", CommandThread::Main},           {"set_app_menu", CommandThread::Main}};
  return THREADS;
}

// Reads the named arguments with messages that name the command and the key.
class Arguments {
 public:
  // Keeps references, so both the name and the arguments must outlive this object; dispatch builds
  // it from the call it is running.
  Arguments(const std::string& command, const json& args) : command_(command), args_(args) {}

  std::string string(const char* key) const {
    const json& value = required(key);
    if (!value.is_string()) throw wrongType(key, value, "a string");
    return value.get<std::string>();
  }

  std::optional<std::string> optionalString(const char* key) const {
    // Absent, null and non-object arguments all count as not given; a value of another type still
    // throws through string().
    if (!args_.is_object() || !args_.contains(key) || args_.at(key).is_null()) {
      return std::nullopt;
    }
    return string(key);
  }

  bool boolean(const char* key) const {
    const json& value = required(key);
    if (!value.is_boolean()) throw wrongType(key, value, "a boolean");
    return value.get<bool>();
  }

  std::vector<DialogFilter> filters(const char* key) const {
    const json& value = required(key);
    if (!value.is_array()) throw wrongType(key, value, "a sequence");
    std::vector<DialogFilter> filters;
    for (const json& entry : value) {
      // contains comes before each entry[...] because operator[] on a const json must not be used
      // with a missing key.
      if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() ||
          !entry.contains("extensions") || !entry["extensions"].is_array()) {
        throw invalid(key, "expected filters with a string `name` and an array `extensions`");
      }
      DialogFilter filter{entry["name"].get<std::string>(), {}};
      for (const json& extension : entry["extensions"]) {
        if (!extension.is_string()) throw invalid(key, "extensions must be strings");
        filter.extensions.push_back(extension.get<std::string>());
      }
      filters.push_back(std::move(filter));
    }
    return filters;
  }

  const json& required(const char* key) const {
    // Raw-body calls carry null arguments, so a JSON command sent with bytes is reported as a
    // missing key.
    if (!args_.is_object() || !args_.contains(key)) {
      throw invalid(key, "command " + command_ + " missing required key " + key);
    }
    return args_.at(key);
  }

  CommandError invalid(const char* key, const std::string& reason) const {
    return CommandError("invalid args `" + std::string(key) + "` for command `" + command_ +
                        "`: " + reason);
  }

 private:
  CommandError wrongType(const char* key, const json& value, const char* expected) const {
    return invalid(key,
                   std::string("invalid type: ") + value.type_name() + ", expected " + expected);
  }

  const std::string& command_;
  const json& args_;
};

// File names on Linux can hold bytes that are not UTF-8, which the JSON library refuses to
// serialize by default.
ResultJson lossyPaths(const std::vector<std::string>& paths) {
  // Starts as an explicit array so that no paths give [] and not null.
  ResultJson list = ResultJson::array();
  for (const std::string& path : paths)
    list.push_back(lossyUtf8(path));
  return list;
}

// The target path of `write_file`, from its percent-encoded header.
std::string writeTarget(const CommandCall& call) {
  // The body holds the file's bytes, so the path travels in a header; a value that fails
  // isVisibleHeaderText is reported just like a missing one.
  auto header = call.headers.find("x-path");
  if (header == call.headers.end() || !isVisibleHeaderText(header->second)) {
    throw CommandError("missing x-path header");
  }
  auto decoded = decodeXPathHeader(header->second);
  if (auto* error = std::get_if<DecodeError>(&decoded)) throw CommandError(error->message);
  return std::get<std::string>(decoded);
}

}  // namespace

// pendingOpens gets a copy because the loop still reads startupFiles to grant each one, as if the
// user had picked it in a dialog.
HostState::HostState(std::vector<std::string> startupFiles, FontIndex::Scanner scanner,
                     std::optional<std::string> configDirectory)
    : pendingOpens(startupFiles), fonts(std::move(scanner)), recent(std::move(configDirectory)) {
  for (const std::string& path : startupFiles)
    grants.grant(path);
}

std::optional<CommandThread> commandThread(std::string_view command) {
  auto it = commandThreads().find(command);
  if (it == commandThreads().end()) return std::nullopt;
  return it->second;
}

ResultJson toJson(const SystemFont& font) {
  return ResultJson{{"family", lossyUtf8(font.family)},
                    {"postscriptName", lossyUtf8(font.postscriptName)},
                    {"style", font.style},
                    {"weight", font.weight},
                    {"stretch", font.stretch},
                    {"monospaced", font.monospaced},
                    {"path", font.path},
                    {"index", font.index}};
}

// When a command fills reply with bytes, its JSON return value is ignored. Just the two refusal
// types are caught; other exceptions pass to the caller.
CommandReply HostCommands::run(const CommandCall& call) {
  try {
    CommandReply reply;
    ResultJson value = dispatch(call, reply);
    if (reply.kind == CommandReply::Kind::Bytes) return reply;
    return CommandReply::value(std::move(value));
  } catch (const CommandError& error) {
    return CommandReply::failure(error.what());
  } catch (const MenuSpecError& error) {
    return CommandReply::failure(error.what());
  }
}

ResultJson HostCommands::dispatch(const CommandCall& call, CommandReply& rawReply) {
  const std::string& name = call.command;
  Arguments args(name, call.args);

  if (name == "take_startup_files") return lossyPaths(state_.pendingOpens.take());
  if (name == "recent_files") return lossyPaths(state_.recent.existingRecent());
  if (name == "add_recent_file") {
    std::string path = args.string("path");
    // Limits additions to granted paths, so the editor cannot put an arbitrary path on the recent
    // list.
    if (!state_.grants.isGranted(path)) {
      throw CommandError("not a file opened or saved in this session");
    }
    RecentFiles::AddResult result = state_.recent.addRecent(path);
    if (result.error) throw CommandError(*result.error);
    return lossyPaths(result.paths);
  }
  if (name == "clear_recent_files") {
    if (auto error = state_.recent.storeRecent({})) throw CommandError(*error);
    // nullptr becomes a JSON null, the result of commands with nothing to report.
    return nullptr;
  }
  if (name == "list_system_fonts") {
    ResultJson list = ResultJson::array();
    for (const SystemFont& font : state_.fonts.list())
      list.push_back(toJson(font));
    return list;
  }
  if (name == "read_font") {
    FontIndex::ReadResult font = state_.fonts.readFont(args.string("path"));
    if (font.error) throw CommandError(*font.error);
    rawReply = CommandReply::raw(std::move(font.bytes));
    return nullptr;
  }
  if (name == "pick_open_files") {
    // The arguments are all read before the dialog opens, so a malformed call fails without
    // bothering the user.
    auto title = args.optionalString("title");
    auto filters = args.filters("filters");
    bool multiple = args.boolean("multiple");
    auto chosen = platform_.pickOpenFiles(title, filters, multiple);
    // Cancelling gives an empty list here, whereas pick_save_file answers null.
    if (!chosen) return ResultJson::array();
    for (const std::string& path : *chosen)
      state_.grants.grant(path);
    return lossyPaths(*chosen);
  }
  if (name == "pick_save_file") {
    std::string suggestedName = args.string("suggestedName");
    auto filters = args.filters("filters");
    auto chosen = platform_.pickSaveFile(suggestedName, filters);
    if (!chosen) return nullptr;
    // The extension is settled before the grant, so the grant covers the final path and not the
    // raw choice.
    std::string path = applySaveExtension(*chosen, filters);
    state_.grants.grant(path);
    return lossyUtf8(path);
  }
  if (name == "read_file") {
    FileReadResult file = readGrantedFile(state_.grants, state_.recent, args.string("path"));
    if (file.error) throw CommandError(*file.error);
    rawReply = CommandReply::raw(std::move(file.bytes));
    return nullptr;
  }
  if (name == "write_file") {
    std::string path = writeTarget(call);
    if (!mayWrite(state_.grants, path)) {
      throw CommandError("Writing “" + path + "” was not granted (use File ▸ Save As)");
    }
    // Tests whether a body was sent, not its size: an empty body passes and reaches
    // writePermittedFile.
    if (!call.rawBody) throw CommandError("expected a raw byte body");
    if (auto error = writePermittedFile(path, *call.rawBody)) throw CommandError(*error);
    return nullptr;
  }
  if (name == "temp_dir") {
    ScratchResult scratch = ensureScratchDirectory();
    if (scratch.error) throw CommandError(*scratch.error);
    return lossyUtf8(scratch.path);
  }
  if (name == "open_path") {
    OpenPathDecision decision = checkOpenPath(args.string("path"));
    if (decision.error) throw CommandError(*decision.error);
    // Launches the path from the decision rather than the argument as given.
    platform_.launchOpener(decision.path);
    return nullptr;
  }
  if (name == "open_url") {
    std::string url = args.string("url");
    if (auto refusal = checkExternalUrl(url)) throw CommandError(*refusal);
    platform_.launchOpener(url);
    return nullptr;
  }
  if (name == "set_app_menu") {
    const json& menus = args.required("menus");
    std::vector<MenuSpec> specs;
    try {
      specs = parseMenuSpecs(menus);
    } catch (const MenuSpecError& error) {
      // Adds the command and argument name to the parser's message.
      throw args.invalid("menus", error.what());
    }
    // Runs before the platform is called, so a malformed accelerator leaves the current menu in
    // place. Its MenuSpecError is caught in run, without the prefix added above.
    validateAccelerators(specs);
    platform_.setAppMenu(specs);
    return nullptr;
  }
  throw CommandError("command " + name + " not found");
}

}  // namespace brisle::host
