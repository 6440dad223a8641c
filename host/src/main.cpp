// The process entry of `brisle`: collect the startup files, create the shared
// state, open the one window with the editor and run the GTK main loop until
// the window is destroyed.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "files/recent_files.h"
#include "fonts/fontconfig_scan.h"
#include "lib/app_identity.h"
#include "lib/gtk/asset_scheme.h"
#include "lib/gtk/command_scheme.h"
#include "lib/gtk/gtk_platform.h"
#include "lib/gtk/main_window.h"
#include "lib/host_commands.h"
#include "lib/worker_pool.h"

namespace {

using namespace brisle::host;

// Web storage (the editor's settings) lives in the user's data directory.
WebKitWebContext* createWebContext() {
  std::string dataDirectory = std::string(g_get_user_data_dir()) + "/" + APPLICATION_ID;
  std::string cacheDirectory = std::string(g_get_user_cache_dir()) + "/" + APPLICATION_ID;
  WebKitWebsiteDataManager* data = WEBKIT_WEBSITE_DATA_MANAGER(
      g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", dataDirectory.c_str(),
                   "base-cache-directory", cacheDirectory.c_str(), nullptr));
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  // Under the C locale the page would see the language "C", which is no
  // language tag: the editor's Intl calls refuse it.
  const gchar* const* languages = g_get_language_names();
  std::string first = languages && languages[0] ? languages[0] : "C";
  first = first.substr(0, first.find_first_of(".@"));
  if (first == "C" || first == "POSIX") {
    const gchar* fallback[] = {"en-US", nullptr};
    webkit_web_context_set_preferred_languages(context, fallback);
  }
  return context;
}

}  // namespace

int main(int argc, char** argv) {
  // No options are parsed, not even the toolkit's own: GTK sees only the
  // program name, and every argument is a candidate file.
  std::vector<std::string> arguments(argv + 1, argv + argc);
  int toolkitArgc = 1;
  char** toolkitArgv = argv;

  HostState state(collectStartupFiles(arguments), scanSystemFonts, defaultConfigDirectory());

  if (!gtk_init_check(&toolkitArgc, &toolkitArgv)) {
    std::cerr << "error while building " << PRODUCT_NAME << ": cannot open the display\n";
    return EXIT_FAILURE;
  }
  g_set_prgname(APPLICATION_ID);
  g_set_application_name(PRODUCT_NAME);

  WebKitWebContext* context = createWebContext();
  registerAssetScheme(context);

  const char* e2e = std::getenv("BRISLE_E2E");
  MainWindow window(context, e2e && *e2e);
  GtkPlatform platform(window);
  HostCommands commands(state, platform);
  // After the objects its tasks use: a command still running when the window
  // closes (a save, the font scan) finishes before they are destroyed.
  WorkerPool workers(std::max(2u, std::min(8u, std::thread::hardware_concurrency())));
  CommandScheme channel(commands, workers, window);
  channel.registerWith(context);

  window.installMenu(defaultMenu());
  window.load();
  gtk_main();

  platform.cancelPendingDialogs();
  g_object_unref(context);
  return EXIT_SUCCESS;
}
