#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/gtk/native_menu.h"
#include "lib/menu_description.h"

namespace brisle::host {

// The one application window ("main"): a menu bar over the web view that
// runs the editor. The window never closes by itself; a close request goes to
// the editor, which destroys the window once closing is confirmed. When the
// window is destroyed the GTK main loop ends.
class MainWindow {
 public:
  // `e2e` loads the start page in its self-test mode.
  MainWindow(WebKitWebContext* context, bool e2e);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  void load();

  GtkWindow* window() const { return window_ ? GTK_WINDOW(window_) : nullptr; }
  WebKitWebView* webView() const { return webView_; }

  // True while the view shows one of the host's own pages; commands from any
  // other document are refused.
  bool showsOwnPage() const;

  // Replaces the menu bar; throws MenuSpecError and keeps the old one when
  // the description cannot be built.
  void installMenu(const std::vector<MenuSpec>& menus);

  // Sends a host event to the editor's listeners.
  void emit(const std::string& event, const nlohmann::json& payload);

  void setTitle(const std::string& title);
  // Asks the page; a page that cannot answer is not asked. A close request
  // made while an earlier one has gone unanswered for
  // UNANSWERED_CLOSE_SECONDS destroys the window: the page is hung.
  void requestClose();
  static constexpr gint64 UNANSWERED_CLOSE_SECONDS = 5;
  void destroy();

 private:
  static gboolean onDeleteEvent(GtkWidget*, GdkEvent*, gpointer self);
  static void onDestroy(GtkWidget*, gpointer self);
  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  static void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                     gpointer self);

  GtkWidget* window_ = nullptr;
  GtkWidget* layout_ = nullptr;
  GtkWidget* menuBar_ = nullptr;
  GtkAccelGroup* accels_ = nullptr;
  WebKitWebView* webView_ = nullptr;
  MenuHandlers menuHandlers_;
  bool e2e_ = false;
  bool pageAlive_ = true;
  // When the close request that the page has not answered yet was made
  // (g_get_monotonic_time), 0 when there is none.
  gint64 closeRequestedAt_ = 0;
};

}  // namespace brisle::host
