#pragma once

#include <future>
#include <memory>
#include <mutex>
#include <set>

#include "lib/gtk/main_window.h"
#include "lib/host_commands.h"

namespace brisle::host {

// The window-side services of the host commands: native file dialogs
// (GtkFileChooserNative, so desktop portals are used where present), the menu
// bar and the desktop's opener. Dialogs are requested from worker threads and
// shown on the main thread; the worker waits while the GUI stays responsive.
class GtkPlatform : public HostPlatform {
 public:
  explicit GtkPlatform(MainWindow& window) : window_(window) {}

  std::optional<std::vector<std::string>> pickOpenFiles(const std::optional<std::string>& title,
                                                        const std::vector<DialogFilter>& filters,
                                                        bool multiple) override;
  std::optional<std::string> pickSaveFile(const std::string& suggestedName,
                                          const std::vector<DialogFilter>& filters) override;
  void setAppMenu(const std::vector<MenuSpec>& menus) override;
  void launchOpener(const std::string& target) override;

  // Answers every requested dialog as cancelled, shown or still queued for
  // the main loop that has ended, and every later one at once, so that no
  // worker waits for a window that is gone. Main thread, after the loop.
  void cancelPendingDialogs();

  struct DialogRequest;

 private:
  std::optional<std::vector<std::string>> runDialog(std::shared_ptr<DialogRequest> request);
  static void onDialogResponse(GtkNativeDialog* dialog, gint response, gpointer data);

  MainWindow& window_;
  std::mutex dialogsMutex_;
  bool closed_ = false;
  std::set<std::shared_ptr<DialogRequest>> pending_;
};

}  // namespace brisle::host
