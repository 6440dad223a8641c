#pragma once

#include <webkit2/webkit2.h>

#include "lib/gtk/main_window.h"
#include "lib/host_commands.h"
#include "lib/worker_pool.h"

namespace brisle::host {

inline constexpr const char* COMMAND_SCHEME = "ipc";

// The command channel: the editor POSTs to ipc://localhost/<command> with a
// JSON body (or, for `write_file`, raw bytes and an "x-path" header). Only
// requests from the main window's own pages are served. Main-thread commands
// run in the request callback; async ones on the worker pool, with the answer
// handed back to the main thread. A few "__window/…" paths carry the window
// operations of the page bridge.
class CommandScheme {
 public:
  CommandScheme(HostCommands& commands, WorkerPool& workers, MainWindow& window)
      : commands_(commands), workers_(workers), window_(window) {}

  void registerWith(WebKitWebContext* context);

 private:
  static void onRequest(WebKitURISchemeRequest* request, gpointer self);
  void handle(WebKitURISchemeRequest* request);
  bool handleWindowCommand(const std::string& name, const nlohmann::json& args,
                           WebKitURISchemeRequest* request);

  HostCommands& commands_;
  WorkerPool& workers_;
  MainWindow& window_;
};

}  // namespace brisle::host
