/*
 * Moves a closure to the heap so GLib's default main context can run it once, then free it.
 */
#include "lib/gtk/main_thread.h"

#include <glib.h>

namespace brisle::host {

void runOnMainThread(std::function<void()> task) {
  auto* boxed = new std::function<void()>(std::move(task));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        // Returning G_SOURCE_CONTINUE instead would run the task again.
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace brisle::host
