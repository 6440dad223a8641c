#pragma once

#include <functional>

namespace brisle::host {

// Queues `task` to run on the GTK main thread (at once when called there).
// Worker threads use it to hand results back to WebKit, which may only be
// touched from the main thread.
void runOnMainThread(std::function<void()> task);

}  // namespace brisle::host
