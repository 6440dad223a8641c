#include "lib/gtk/gtk_platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace brisle::host {
namespace {

// Once the main loop has ended no dialog can be shown or answered, so a
// worker asking for one must not wait for ever: whether its request was
// already queued for the main loop or comes later, it is answered as
// cancelled without the loop running again.
TEST(GtkPlatformTest, DialogsAskedForAsTheWindowGoesAnswerAsCancelled) {
  if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
  WebKitWebContext* context = webkit_web_context_new();
  {
    MainWindow window(context, false);
    GtkPlatform platform(window);
    auto queued = std::async(std::launch::async, [&] {
      return platform.pickOpenFiles(std::nullopt, {{"Publication", {"bdtp"}}}, false);
    });
    platform.cancelPendingDialogs();
    // A bound only against hanging the test run, not a measure of speed.
    ASSERT_EQ(queued.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(queued.get(), std::nullopt);

    auto later = std::async(std::launch::async, [&] { return platform.pickSaveFile("a", {}); });
    ASSERT_EQ(later.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(later.get(), std::nullopt);
    window.destroy();
  }
  g_object_unref(context);
}

}  // namespace
}  // namespace brisle::host
