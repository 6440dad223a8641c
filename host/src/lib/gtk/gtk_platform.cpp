/*
 * Runs the native dialogs, menu installation and opener that host commands ask for. A pick method
 * fills a DialogRequest and gives it to runDialog, which queues the GTK work for the main thread
 * and blocks on the request's promise. The dialog's response, a missing window or
 * cancelPendingDialogs fulfils that promise. The pending set and closed flag are shared between
 * threads under dialogsMutex_, while the dialog pointer and the answered flag are used on the main
 * thread.
 */
#include "lib/gtk/gtk_platform.h"

#include <cctype>

#include "lib/gtk/main_thread.h"

namespace brisle::host {

// One dialog from request to answer. `answer` is set exactly once, by the
// dialog's response or by cancelPendingDialogs.
struct GtkPlatform::DialogRequest {
  GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
  std::optional<std::string> title;
  std::string suggestedName;
  std::vector<DialogFilter> filters;
  bool multiple = false;

  // Stays null when the request is answered before its dialog could be built.
  GtkFileChooserNative* dialog = nullptr;
  bool answered = false;
  // A list of paths, nullopt when cancelled, or an error message.
  std::promise<std::pair<std::optional<std::vector<std::string>>, std::string>> answer;

  void finish(std::optional<std::vector<std::string>> paths, std::string error = {}) {
    // A promise may be set only once; a second set_value would throw. This lets a late response
    // follow a cancellation without harm.
    if (answered) return;
    answered = true;
    answer.set_value({std::move(paths), std::move(error)});
  }
};

namespace {

// "*.pdf" matches case-insensitively as "*.[pP][dD][fF]".
std::string caseInsensitivePattern(const std::string& extension) {
  // Returned without the dot, so that files with no extension match as well.
  if (extension == "*") return "*";
  std::string pattern = "*.";
  for (unsigned char c : extension) {
    if (std::isalpha(c)) {
      pattern += '[';
      pattern += char(std::tolower(c));
      pattern += char(std::toupper(c));
      pattern += ']';
    } else if (c == '[' || c == ']' || c == '*' || c == '?') {
      // These characters are special in a glob. In brackets they match themselves, so "?" becomes
      // "[?]".
      pattern += '[';
      pattern += char(c);
      pattern += ']';
    } else {
      pattern += char(c);
    }
  }
  return pattern;
}

void addFilters(GtkFileChooser* chooser, const std::vector<DialogFilter>& filters) {
  for (const DialogFilter& filter : filters) {
    // The new filter has a floating reference, which the chooser takes over, so it is not released
    // here.
    GtkFileFilter* native = gtk_file_filter_new();
    gtk_file_filter_set_name(native, filter.name.c_str());
    for (const std::string& extension : filter.extensions) {
      gtk_file_filter_add_pattern(native, caseInsensitivePattern(extension).c_str());
    }
    gtk_file_chooser_add_filter(chooser, native);
  }
}

}  // namespace

void GtkPlatform::onDialogResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto& [platform, request] =
      *static_cast<std::pair<GtkPlatform*, std::shared_ptr<DialogRequest>>*>(data);
  // Everything but an accept, including closing the dialog, counts as cancelled.
  if (response != GTK_RESPONSE_ACCEPT) {
    request->finish(std::nullopt);
  } else {
    std::vector<std::string> paths;
    std::string error;
    GSList* files = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(dialog));
    for (GSList* entry = files; entry; entry = entry->next) {
      GFile* file = G_FILE(entry->data);
      char* path = g_file_get_path(file);
      // A file without a local path has no meaning for the commands' path strings. One such file
      // rejects the whole selection, and the error names the last one found.
      if (!path) {
        char* uri = g_file_get_uri(file);
        error = std::string("“") + (uri ? uri : "") + "” is not a local file";
        g_free(uri);
      } else {
        paths.emplace_back(path);
        g_free(path);
      }
    }
    g_slist_free_full(files, g_object_unref);
    if (error.empty()) {
      request->finish(std::move(paths));
    } else {
      request->finish(std::nullopt, error);
    }
  }
  std::lock_guard lock(platform->dialogsMutex_);
  // The request may already be gone from the set after a cancellation; erasing it again does
  // nothing.
  platform->pending_.erase(request);
}

// Must be called off the main thread: it blocks until the dialog is answered, and the main loop
// has to keep running to deliver that answer. Returns nullopt on cancel and throws CommandError on
// an error message.
std::optional<std::vector<std::string>> GtkPlatform::runDialog(
    std::shared_ptr<DialogRequest> request) {
  auto answer = request->answer.get_future();
  {
    std::lock_guard lock(dialogsMutex_);
    // The check and the insertion share one lock with cancelPendingDialogs, so a request is either
    // refused here or found in the set and cancelled. None can slip between and wait for ever.
    if (closed_) return std::nullopt;
    pending_.insert(request);
  }
  runOnMainThread([this, request] {
    // The request may have been cancelled while this task was still queued.
    if (request->answered) return;
    GtkWindow* parent = window_.window();
    if (!parent) {
      request->finish(std::nullopt);
      std::lock_guard lock(dialogsMutex_);
      pending_.erase(request);
      return;
    }
    bool saving = request->action == GTK_FILE_CHOOSER_ACTION_SAVE;
    std::string title = request->title.value_or(saving ? "Save" : "Open");
    request->dialog = gtk_file_chooser_native_new(title.c_str(), parent, request->action,
                                                  saving ? "_Save" : "_Open", "_Cancel");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(request->dialog);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(request->dialog), TRUE);
    addFilters(chooser, request->filters);
    if (saving) {
      gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
      gtk_file_chooser_set_current_name(chooser, request->suggestedName.c_str());
    } else {
      gtk_file_chooser_set_select_multiple(chooser, request->multiple);
    }
    // This heap pair keeps the request alive for the signal handler. The closure's notify function
    // deletes it when the handler is disconnected, at the latest when the dialog is finalized.
    auto* context = new std::pair<GtkPlatform*, std::shared_ptr<DialogRequest>>(this, request);
    g_signal_connect_data(
        request->dialog, "response", G_CALLBACK(onDialogResponse), context,
        [](gpointer data, GClosure*) {
          delete static_cast<std::pair<GtkPlatform*, std::shared_ptr<DialogRequest>>*>(data);
        },
        GConnectFlags(0));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(request->dialog));
  });
  auto [paths, error] = answer.get();
  // The dialog is a GTK object, so the worker hands its release to the main thread. Dropping it
  // also frees the handler's pair and with it that reference to the request.
  runOnMainThread([request] {
    if (request->dialog) g_object_unref(request->dialog);
    request->dialog = nullptr;
  });
  if (!error.empty()) throw CommandError(error);
  return paths;
}

std::optional<std::vector<std::string>> GtkPlatform::pickOpenFiles(
    const std::optional<std::string>& title, const std::vector<DialogFilter>& filters,
    bool multiple) {
  auto request = std::make_shared<DialogRequest>();
  request->action = GTK_FILE_CHOOSER_ACTION_OPEN;
  request->title = title;
  request->filters = filters;
  request->multiple = multiple;
  return runDialog(request);
}

std::optional<std::string> GtkPlatform::pickSaveFile(const std::string& suggestedName,
                                                     const std::vector<DialogFilter>& filters) {
  auto request = std::make_shared<DialogRequest>();
  request->action = GTK_FILE_CHOOSER_ACTION_SAVE;
  request->suggestedName = suggestedName;
  request->filters = filters;
  auto paths = runDialog(request);
  if (!paths || paths->empty()) return std::nullopt;
  return paths->front();
}

void GtkPlatform::setAppMenu(const std::vector<MenuSpec>& menus) {
  window_.installMenu(menus);
}

void GtkPlatform::launchOpener(const std::string& target) {
  // The target is one argument vector entry, never a shell command line.
  gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(target.c_str()), nullptr};
  GError* error = nullptr;
  // Success means only that the process started. The call does not wait for the opener, so its
  // exit status is not reported.
  if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                     &error)) {
    std::string message = error ? error->message : "xdg-open could not be started";
    if (error) g_error_free(error);
    throw CommandError(message);
  }
}

void GtkPlatform::cancelPendingDialogs() {
  std::set<std::shared_ptr<DialogRequest>> pending;
  {
    std::lock_guard lock(dialogsMutex_);
    closed_ = true;
    // Taking the whole set under the lock leaves nothing for later callers, and the local copy
    // keeps the requests alive while they are answered without the lock.
    pending.swap(pending_);
  }
  for (const auto& request : pending)
    request->finish(std::nullopt);
}

}  // namespace brisle::host
