/*
 * Builds the application window with its web view and carries menu choices, host events and close
 * requests between GTK and the page. Construction wires the signals and injects the bridge script;
 * load must follow to show the editor. Menu activations become page events through emit, while
 * editing items act on the view directly. Closing goes from the delete event to requestClose and
 * on to the page, and destroy finally ends the main loop. Once destroyed, the window and view
 * pointers are null, and the accessors and most operations check for that.
 */
#include "lib/gtk/main_window.h"

#include <cstring>
#include <iostream>

#include "lib/app_identity.h"
#include "lib/gtk/asset_scheme.h"
#include "lib/gtk/bridge_script.h"

namespace brisle::host {

namespace {

const char* editingCommand(MenuSpec::Predefined which) {
  switch (which) {
    case MenuSpec::Predefined::Cut:
      return WEBKIT_EDITING_COMMAND_CUT;
    case MenuSpec::Predefined::Copy:
      return WEBKIT_EDITING_COMMAND_COPY;
    case MenuSpec::Predefined::Paste:
      return WEBKIT_EDITING_COMMAND_PASTE;
    case MenuSpec::Predefined::Undo:
      return WEBKIT_EDITING_COMMAND_UNDO;
    case MenuSpec::Predefined::Redo:
      return WEBKIT_EDITING_COMMAND_REDO;
    case MenuSpec::Predefined::SelectAll:
      return WEBKIT_EDITING_COMMAND_SELECT_ALL;
  }
  // Reached only for a value outside the listed enumerators; it also gives every path a return
  // value.
  return WEBKIT_EDITING_COMMAND_COPY;
}

bool isOwnUri(const char* uri) {
  std::string prefix = std::string(ASSET_ORIGIN) + "/";
  return uri && std::strncmp(uri, prefix.c_str(), prefix.size()) == 0;
}

}  // namespace

MainWindow::MainWindow(WebKitWebContext* context, bool e2e) : e2e_(e2e) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(window_, MAIN_WINDOW_LABEL);
  gtk_window_set_title(GTK_WINDOW(window_), PRODUCT_NAME);
  gtk_window_set_default_size(GTK_WINDOW(window_), WINDOW_WIDTH, WINDOW_HEIGHT);
  GdkGeometry minimum{};
  minimum.min_width = WINDOW_MIN_WIDTH;
  minimum.min_height = WINDOW_MIN_HEIGHT;
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &minimum, GDK_HINT_MIN_SIZE);

  layout_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(window_), layout_);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  std::string ownPages = std::string(ASSET_ORIGIN) + "/*";
  // Limits the bridge script to the host's own pages. The list is null-terminated, as WebKit
  // expects of a string array.
  const char* allowList[] = {ownPages.c_str(), nullptr};
  WebKitUserScript* bridge =
      webkit_user_script_new(BRIDGE_SCRIPT, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowList, nullptr);
  webkit_user_content_manager_add_script(content, bridge);
  webkit_user_script_unref(bridge);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, e2e_);
  // The context and content manager are construct-only properties, so they have to be passed while
  // the view is created.
  webView_ =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                   "user-content-manager", content, "settings", settings, nullptr));
  // The view holds its own references now, so the ones from creation are released.
  g_object_unref(content);
  g_object_unref(settings);
  // Packed from the end, so that a menu bar installed later from the start sits above it. The view
  // takes all the space left over.
  gtk_box_pack_end(GTK_BOX(layout_), GTK_WIDGET(webView_), TRUE, TRUE, 0);

  // Both handlers capture this, which is one reason the window must not be copied.
  menuHandlers_.activated = [this](const std::string& id) { emit("menu", id); };
  menuHandlers_.editing = [this](MenuSpec::Predefined which) {
    webkit_web_view_execute_editing_command(webView_, editingCommand(which));
  };

  g_signal_connect(window_, "delete-event", G_CALLBACK(onDeleteEvent), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(onDestroy), this);
  g_signal_connect(webView_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
  g_signal_connect(webView_, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);
}

void MainWindow::load() {
  std::string start = std::string(ASSET_ORIGIN) + "/index.html" + (e2e_ ? "?e2e=1" : "");
  webkit_web_view_load_uri(webView_, start.c_str());
  gtk_widget_show_all(window_);
  gtk_widget_grab_focus(GTK_WIDGET(webView_));
}

bool MainWindow::showsOwnPage() const {
  return webView_ && isOwnUri(webkit_web_view_get_uri(webView_));
}

// The new bar is built completely before the old one is touched, so a failure only has to release
// the new accelerator group.
void MainWindow::installMenu(const std::vector<MenuSpec>& menus) {
  GtkAccelGroup* accels = gtk_accel_group_new();
  GtkWidget* bar = nullptr;
  try {
    bar = buildNativeMenu(menus, accels, menuHandlers_);
  } catch (...) {
    g_object_unref(accels);
    throw;
  }
  if (menuBar_) gtk_widget_destroy(menuBar_);
  if (accels_) {
    gtk_window_remove_accel_group(GTK_WINDOW(window_), accels_);
    // Drops the reference kept since gtk_accel_group_new. The window held one of its own, which
    // the removal above released.
    g_object_unref(accels_);
  }
  accels_ = accels;
  menuBar_ = bar;
  gtk_window_add_accel_group(GTK_WINDOW(window_), accels_);
  gtk_box_pack_start(GTK_BOX(layout_), menuBar_, FALSE, FALSE, 0);
  gtk_widget_show_all(menuBar_);
  if (e2e_) std::cout << "[brisle] menu " << menuOutline(menus) << std::endl;
}

void MainWindow::emit(const std::string& event, const nlohmann::json& payload) {
  if (!webView_) return;
  auto dump = [](const nlohmann::json& value) {
    // Escaping to pure ASCII keeps the text valid as JavaScript whatever the payload holds, and
    // invalid UTF-8 is replaced instead of throwing.
    return value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  };
  // The && guard makes the call do nothing on a document where the bridge is not defined. The
  // event is then dropped, not queued.
  std::string script = "window.__BRISLE_HOST__ && window.__BRISLE_HOST__.__dispatch(" +
                       dump(event) + ", " + dump(payload) + ");";
  webkit_web_view_evaluate_javascript(webView_, script.c_str(), -1, nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

void MainWindow::setTitle(const std::string& title) {
  if (window_) gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
}

void MainWindow::requestClose() {
  // A page that cannot answer (crashed, hung, or not one of ours) must not
  // keep the window open for ever.
  if (!pageAlive_ || !showsOwnPage() || !webkit_web_view_get_is_web_process_responsive(webView_)) {
    destroy();
    return;
  }
  gint64 now = g_get_monotonic_time();
  // An earlier request is still open. With a limit of 5 seconds, that is 5,000,000 microseconds, a
  // second click after 3 seconds is ignored and one after 6 seconds destroys the window. No timer
  // runs, so it takes another close request to get there.
  if (closeRequestedAt_ != 0) {
    if (now - closeRequestedAt_ >= UNANSWERED_CLOSE_SECONDS * G_USEC_PER_SEC) destroy();
    return;
  }
  closeRequestedAt_ = now;
  // The page answers at once and asks about unsaved changes afterwards, so
  // only a hung page leaves the request unanswered.
  webkit_web_view_evaluate_javascript(
      webView_, "window.__BRISLE_HOST__.__closeRequested()", -1, nullptr, nullptr, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer self) {
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
        if (value) g_object_unref(value);
        auto* window = static_cast<MainWindow*>(self);
        // An answer of any kind ends the wait, so the next close request asks the page afresh. An
        // error means the script could not run, and then the window is destroyed without asking.
        window->closeRequestedAt_ = 0;
        if (error) {
          g_error_free(error);
          window->destroy();
        }
      },
      this);
}

void MainWindow::destroy() {
  // Safe to repeat: onDestroy clears the pointer, so a second call does nothing.
  if (window_) gtk_widget_destroy(window_);
}

gboolean MainWindow::onDeleteEvent(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<MainWindow*>(self)->requestClose();
  // TRUE stops GTK's default handling, which would destroy the window before the page has been
  // asked.
  return TRUE;
}

void MainWindow::onDestroy(GtkWidget*, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  // GTK is tearing these widgets down. Null pointers make later calls, such as emit from a late
  // event, return early instead of touching freed objects.
  window->window_ = nullptr;
  window->webView_ = nullptr;
  window->menuBar_ = nullptr;
  gtk_main_quit();
}

gboolean MainWindow::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer) {
  // The view only ever shows the embedded editor; links elsewhere go through
  // `open_url`, never into this view or a new one.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION ||
      type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // The cast is valid only for the two decision types tested above; response decisions take the
    // default path below.
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // A new window is refused even for the host's own pages. TRUE tells WebKit that the decision
    // has been made here.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || !isOwnUri(uri)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

void MainWindow::onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                        gpointer self) {
  // Nothing sets this back to true, so the next close request destroys the window without asking
  // the page.
  static_cast<MainWindow*>(self)->pageAlive_ = false;
}

}  // namespace brisle::host
