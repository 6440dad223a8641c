/*
 * Runs host commands by name, as the page would call them, and checks their replies and exact
 * error texts. The tests centre on what a command may touch: startup files and dialog choices
 * grant access to a path, fonts must have been listed, and the scratch directory accepts writes
 * without a grant. A fake platform answers the dialogs and records what reaches the desktop, so no
 * window or external program is needed. State such as grants and recent files lives in HostState
 * and carries over between calls within one test.
 */
#include "lib/host_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>

#include "test_support.h"

namespace brisle::host {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using testing::bytesOf;
using testing::ScopedEnv;
using testing::TempDir;

// Answers dialogs at once with preset values and records the requests. Tests set an answer before
// the call and read the recorded values after it.
class FakePlatform : public HostPlatform {
 public:
  // Left unset, the answers stand for a cancelled dialog.
  std::optional<std::vector<std::string>> openAnswer;
  std::optional<std::string> saveAnswer;
  std::vector<std::string> launched;
  std::vector<std::vector<MenuSpec>> installedMenus;
  std::vector<DialogFilter> lastFilters;
  std::optional<std::string> lastTitle;
  bool lastMultiple = false;

  std::optional<std::vector<std::string>> pickOpenFiles(const std::optional<std::string>& title,
                                                        const std::vector<DialogFilter>& filters,
                                                        bool multiple) override {
    lastTitle = title;
    lastFilters = filters;
    lastMultiple = multiple;
    return openAnswer;
  }
  std::optional<std::string> pickSaveFile(const std::string&,
                                          const std::vector<DialogFilter>& filters) override {
    lastFilters = filters;
    return saveAnswer;
  }
  void setAppMenu(const std::vector<MenuSpec>& menus) override { installedMenus.push_back(menus); }
  void launchOpener(const std::string& target) override { launched.push_back(target); }
};

class HostCommandsTest : public ::testing::Test {
 protected:
  // One file plays two parts, startup file and the sole font a scan finds, so tests can show that
  // read_file and read_font apply separate rules to the same path.
  HostCommandsTest() {
    testing::writeText(tmp.file("start.pub"), "startup bytes");
    state = std::make_unique<HostState>(
        std::vector<std::string>{tmp.file("start.pub")},
        [this] {
          ScannedFace face;
          face.families = {{"Listed", ""}};
          face.path = tmp.file("start.pub");
          return std::vector<ScannedFace>{face};
        },
        tmp.path() + "/config");
    commands = std::make_unique<HostCommands>(*state, platform);
  }

  // Sends a command with JSON arguments. Without args it sends an empty object, which is how the
  // missing-key errors are provoked.
  CommandReply call(const std::string& command, json args = json::object()) {
    CommandCall request;
    request.command = command;
    request.args = std::move(args);
    return commands->run(request);
  }

  // Sends write_file in its own form: the path goes in the x-path header, percent-encoded where
  // needed, and the contents are the raw body. Either can be left out to test its absence.
  CommandReply write(std::optional<std::string> header, std::optional<std::string> body) {
    CommandCall request;
    request.command = "write_file";
    request.args = nullptr;
    if (header) request.headers["x-path"] = *header;
    if (body) request.rawBody = bytesOf(*body);
    return commands->run(request);
  }

  // Gives a marker text for a successful reply, so an unexpected success shows up as a readable
  // mismatch.
  static std::string errorOf(const CommandReply& reply) {
    return reply.kind == CommandReply::Kind::Error ? reply.error : "<no error>";
  }

  // The order of these members matters: tmpdir reads tmp.path(), so tmp must be built first, and
  // commands is destroyed before the state and platform it was given.
  TempDir tmp;
  ScopedEnv tmpdir{"TMPDIR", tmp.path()};
  FakePlatform platform;
  std::unique_ptr<HostState> state;
  std::unique_ptr<HostCommands> commands;
};

TEST_F(HostCommandsTest, StartupFilesAreTakenOnceAndGranted) {
  EXPECT_EQ(call("take_startup_files").json, ordered_json::array({tmp.file("start.pub")}));
  // Taking the files empties the list, but their grant stays: the read below still succeeds.
  EXPECT_EQ(call("take_startup_files").json, ordered_json::array());
  CommandReply read = call("read_file", {{"path", tmp.file("start.pub")}});
  ASSERT_EQ(read.kind, CommandReply::Kind::Bytes);
  EXPECT_EQ(testing::textOf(read.bytes), "startup bytes");
}

TEST_F(HostCommandsTest, WriteFileDecodesAndChecksTheHeaderInOrder) {
  // A percent sign in the name shows whether the header is decoded exactly once: a%25b has to
  // become a%b, and decoding it again or not at all would give another path.
  std::string granted = tmp.file("a%b.bdtp");
  platform.saveAnswer = granted;
  // The dialog reply is what grants the path; the write below depends on this call.
  ASSERT_EQ(call("pick_save_file", {{"suggestedName", "a%b"}, {"filters", json::array()}}).json,
            granted);
  std::string encoded = tmp.path() + "/a%25b.bdtp";
  // The replacement contains no slash, so searching on from the same position finds the next one
  // and the loop ends.
  for (size_t at = encoded.find('/'); at != std::string::npos; at = encoded.find('/', at)) {
    encoded.replace(at, 1, "%2F");
  }
  EXPECT_EQ(write(encoded, "saved").kind, CommandReply::Kind::Json);
  EXPECT_EQ(testing::readText(granted), "saved");

  // Control characters and raw non-ASCII bytes make the header count as missing. In "/a%C3" the
  // decoded byte C3 at index 2 starts a two-byte character that never ends. The
  // brisle-dtp%2F..%2Fother.bdtp row decodes to a path that leaves the scratch directory, and the
  // message quotes it decoded but not normalised. The sub/x.pdf row shows that just direct
  // children of the scratch directory are exempt from grants.
  struct Case {
    std::optional<std::string> header;
    std::optional<std::string> body;
    std::string error;
  } cases[] = {
      {std::nullopt, "x", "missing x-path header"},
      {"/a\nb", "x", "missing x-path header"},
      {"/t\xC3\xA9st", "x", "missing x-path header"},
      {"/a%zz", "x", "invalid digit found in string"},
      {"/a%C3", "x", "incomplete utf-8 byte sequence from index 2"},
      {"/etc/passwd", "x", "Writing “/etc/passwd” was not granted (use File ▸ Save As)"},
      {tmp.path() + "/brisle-dtp%2F..%2Fother.bdtp", "x",
       "Writing “" + tmp.path() +
           "/brisle-dtp/../other.bdtp” was not granted (use File ▸ Save As)"},
      {tmp.path() + "/brisle-dtp/sub/x.pdf", "x",
       "Writing “" + tmp.path() + "/brisle-dtp/sub/x.pdf” was not granted (use File ▸ Save As)"},
      {"relative.bdtp", "x", "Writing “relative.bdtp” was not granted (use File ▸ Save As)"},
      {encoded, std::nullopt, "expected a raw byte body"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(errorOf(write(c.header, c.body)), c.error) << c.header.value_or("<none>");
  }
  // None of the refused writes changed the file.
  EXPECT_EQ(testing::readText(granted), "saved");
}

TEST_F(HostCommandsTest, WriteFileIntoTheScratchDirectoryNeedsNoGrant) {
  std::string dir = call("temp_dir").json.get<std::string>();
  // The scratch directory sits below TMPDIR, which the fixture points at its own temporary
  // directory.
  EXPECT_EQ(dir, tmp.path() + "/brisle-dtp");
  EXPECT_EQ(write(dir + "/A_B_ flyer.pdf", "%PDF").kind, CommandReply::Kind::Json);
  EXPECT_EQ(testing::readText(dir + "/A_B_ flyer.pdf"), "%PDF");
  // Writing does not grant: the file cannot be read back through read_file.
  EXPECT_EQ(call("read_file", {{"path", dir + "/A_B_ flyer.pdf"}}).kind, CommandReply::Kind::Error);

  // The PDF can be opened though it cannot be read back: opening depends on where the file lies,
  // not on a grant. The startup file below is the reverse case, granted for reading but refused
  // here.
  EXPECT_EQ(call("open_path", {{"path", dir + "/A_B_ flyer.pdf"}}).kind, CommandReply::Kind::Json);
  EXPECT_EQ(platform.launched, std::vector<std::string>{dir + "/A_B_ flyer.pdf"});
  EXPECT_EQ(errorOf(call("open_path", {{"path", tmp.file("start.pub")}})),
            "only exported print PDFs can be opened");
}

TEST_F(HostCommandsTest, ReadFontNeedsAListingFirst) {
  const std::string unknown = "not a known system font (call list_system_fonts first)";
  // The file is granted as a startup file, yet that does not count for fonts.
  EXPECT_EQ(errorOf(call("read_font", {{"path", tmp.file("start.pub")}})), unknown);
  ordered_json fonts = call("list_system_fonts").json;
  ASSERT_EQ(fonts.size(), 1u);
  // Comparing the dumped text fixes the order of the keys as well as their values. The fixture
  // sets just family and path, so the rest are the defaults of a scanned face.
  EXPECT_EQ(fonts[0].dump(), ordered_json({{"family", "Listed"},
                                           {"postscriptName", ""},
                                           {"style", "normal"},
                                           {"weight", 400},
                                           {"stretch", 5},
                                           {"monospaced", false},
                                           {"path", tmp.file("start.pub")},
                                           {"index", 0}})
                                 .dump());
  EXPECT_EQ(call("read_font", {{"path", tmp.file("start.pub")}}).kind, CommandReply::Kind::Bytes);
  EXPECT_EQ(errorOf(call("read_font", {{"path", "/etc/passwd"}})), unknown);
}

TEST_F(HostCommandsTest, OpenUrlPassesAcceptedUrlsUnchanged) {
  EXPECT_EQ(call("open_url", {{"url", "HTTPS://Example.org/A"}}).kind, CommandReply::Kind::Json);
  EXPECT_EQ(call("open_url", {{"url", "mailto:"}}).kind, CommandReply::Kind::Json);
  EXPECT_EQ(errorOf(call("open_url", {{"url", "https://"}})),
            "only http(s) and mailto URLs can be opened");
  EXPECT_EQ(errorOf(call("open_url", {{"url", "https://a.b/x y"}})),
            "URL contains characters that are not allowed");
  // The two refused URLs never reached the opener.
  EXPECT_EQ(platform.launched, (std::vector<std::string>{"HTTPS://Example.org/A", "mailto:"}));
}

TEST_F(HostCommandsTest, DialogsGrantWhatTheUserChose) {
  // No answer is set yet, so this dialog is cancelled: the reply is an empty list, not an error. A
  // null title is accepted.
  EXPECT_EQ(
      call("pick_open_files", {{"title", nullptr}, {"filters", json::array()}, {"multiple", true}})
          .json,
      ordered_json::array());
  testing::writeText(tmp.file("chosen.docx"), "docx");
  platform.openAnswer = std::vector<std::string>{tmp.file("chosen.docx")};
  json filters = json::array({{{"name", "Word"}, {"extensions", {"docx"}}}});
  EXPECT_EQ(
      call("pick_open_files", {{"title", "Place"}, {"filters", filters}, {"multiple", false}}).json,
      ordered_json::array({tmp.file("chosen.docx")}));
  EXPECT_EQ(platform.lastTitle, "Place");
  EXPECT_EQ(platform.lastFilters.at(0).extensions, std::vector<std::string>{"docx"});
  // Readable because the dialog returned it; no separate grant call is made.
  EXPECT_EQ(call("read_file", {{"path", tmp.file("chosen.docx")}}).kind, CommandReply::Kind::Bytes);

  // A cancelled save dialog gives null, where the open dialog gives an empty list.
  EXPECT_TRUE(
      call("pick_save_file", {{"suggestedName", "x"}, {"filters", json::array()}}).json.is_null());
  // The chosen name has no extension, so the filter's is added: report becomes report.pdf. The
  // grant is for the completed name, and writing to plain report is refused below.
  platform.saveAnswer = tmp.file("report");
  json pdf = json::array({{{"name", "PDF"}, {"extensions", {"pdf"}}}});
  EXPECT_EQ(call("pick_save_file", {{"suggestedName", "report"}, {"filters", pdf}}).json,
            tmp.file("report.pdf"));
  EXPECT_EQ(write(tmp.file("report.pdf"), "%PDF").kind, CommandReply::Kind::Json);
  EXPECT_EQ(errorOf(write(tmp.file("report"), "%PDF")),
            "Writing “" + tmp.file("report") + "” was not granted (use File ▸ Save As)");
}

TEST_F(HostCommandsTest, RecentFilesNeedGrants) {
  // A path that was neither opened nor saved here cannot enter the list; the startup file can,
  // through its grant.
  EXPECT_EQ(errorOf(call("add_recent_file", {{"path", "/etc/passwd"}})),
            "not a file opened or saved in this session");
  EXPECT_EQ(call("add_recent_file", {{"path", tmp.file("start.pub")}}).json,
            ordered_json::array({tmp.file("start.pub")}));
  EXPECT_EQ(call("recent_files").json, ordered_json::array({tmp.file("start.pub")}));
  EXPECT_TRUE(call("clear_recent_files").json.is_null());
  EXPECT_EQ(call("recent_files").json, ordered_json::array());
}

TEST_F(HostCommandsTest, BadArgumentsNameTheCommandAndKey) {
  EXPECT_EQ(errorOf(call("read_file")),
            "invalid args `path` for command `read_file`: command read_file missing required "
            "key path");
  // A key that is present with the wrong type keeps the same opening words but gives the type in
  // place of the missing key.
  EXPECT_EQ(errorOf(call("read_file", {{"path", 7}})),
            "invalid args `path` for command `read_file`: invalid type: number, expected a "
            "string");
  // The title is left out too, but the message names just multiple.
  EXPECT_EQ(errorOf(call("pick_open_files", {{"filters", json::array()}})),
            "invalid args `multiple` for command `pick_open_files`: command pick_open_files "
            "missing required key multiple");
  EXPECT_EQ(errorOf(call("no_such_command")), "command no_such_command not found");
}

TEST_F(HostCommandsTest, SetAppMenuInstallsOnlyValidMenus) {
  json good = json::array({{{"type", "submenu"},
                            {"label", "File"},
                            {"items",
                             {{{"type", "item"},
                               {"id", "file.open"},
                               {"label", "Open…"},
                               {"accelerator", "CmdOrCtrl+O"}}}}}});
  EXPECT_EQ(call("set_app_menu", {{"menus", good}}).kind, CommandReply::Kind::Json);
  ASSERT_EQ(platform.installedMenus.size(), 1u);

  // This menu has the right shape, so the failure comes from the accelerator check and its message
  // stands without the "invalid args" prefix. The next one lacks a required field and gets the
  // prefix.
  json badAccelerator = good;
  badAccelerator[0]["items"][0]["accelerator"] = "CmdOrCtrl+Nope";
  EXPECT_EQ(errorOf(call("set_app_menu", {{"menus", badAccelerator}})),
            "invalid accelerator “CmdOrCtrl+Nope”: unknown key “Nope”");
  json uncheckedCheck = json::array({{{"type", "check"}, {"id", "a"}, {"label", "A"}}});
  EXPECT_EQ(errorOf(call("set_app_menu", {{"menus", uncheckedCheck}})),
            "invalid args `menus` for command `set_app_menu`: missing field `checked`");
  // Still the one menu from the first call: a refused menu does not reach the platform.
  EXPECT_EQ(platform.installedMenus.size(), 1u);
}

TEST(CommandThreads, BlockingCommandsRunOffTheMainThread) {
  // These wait for a dialog or work on font and document files, which would hold up the main loop
  // if they ran there.
  for (const char* name : {"list_system_fonts", "read_font", "pick_open_files", "pick_save_file",
                           "read_file", "write_file"}) {
    EXPECT_EQ(commandThread(name), CommandThread::Async) << name;
  }
  for (const char* name :
       {"take_startup_files", "recent_files", "add_recent_file", "clear_recent_files", "temp_dir",
        "open_path", "open_url", "set_app_menu"}) {
    EXPECT_EQ(commandThread(name), CommandThread::Main) << name;
  }
  // A name that is no command has no thread at all, rather than a default one.
  EXPECT_EQ(commandThread("__proto__"), std::nullopt);
}

}  // namespace
}  // namespace brisle::host
