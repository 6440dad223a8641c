/*
 * Exercises the application's own state: values read with get and written with set under a key,
 * and the notices that notify adds to the "toasts" list. Notices are read from that list, or once
 * each through takeShown.
 */
#include "brisle/editor/application_state.h"

#include <gtest/gtest.h>

namespace brisle::editor {
namespace {

// Texts in list order, oldest notice first.
std::vector<std::string> toastTexts(const ApplicationState& state) {
  std::vector<std::string> texts;
  for (const Value& toast : state.get("toasts").elements())
    texts.push_back(toast["text"].asString());
  return texts;
}

TEST(ApplicationState, StartsWithTheBootRecordAndNoDialog) {
  ApplicationState state;
  EXPECT_EQ(state.get("boot")["stage"].asString(), "Loading…");
  EXPECT_EQ(state.get("ribbonTab").asString(), "home");
  EXPECT_TRUE(state.get("dialog").isNull());
  EXPECT_TRUE(state.saveTarget().isNull());
}

// The fifth notice pushes out "a". Repeating "c" adds no second entry but moves the existing one
// behind "e".
TEST(ApplicationState, AtMostFourNoticesAreVisibleAndARepeatedTextMovesToTheEnd) {
  ApplicationState state;
  for (const char* text : {"a", "b", "c", "d", "e"})
    state.notify(text);
  EXPECT_EQ(toastTexts(state), (std::vector<std::string>{"b", "c", "d", "e"}));
  state.notify("c", NoticeKind::Warning);
  EXPECT_EQ(toastTexts(state), (std::vector<std::string>{"b", "d", "e", "c"}));
}

// The kind sets the default duration and an explicit third argument overrides it. takeShown
// empties its queue, so a second call returns nothing although two notices are still listed.
TEST(ApplicationState, ErrorsStaySevenSecondsAndOthersThreeAndAHalf) {
  ApplicationState state;
  EXPECT_EQ(state.notify("x", NoticeKind::Error).durationMs, 7000);
  EXPECT_EQ(state.notify("y", NoticeKind::Success).durationMs, 3500);
  EXPECT_EQ(state.notify("z", NoticeKind::Warning, 7000).durationMs, 7000);
  std::int64_t first = state.takeShown().front().id;
  state.dismiss(first);
  EXPECT_EQ(toastTexts(state), (std::vector<std::string>{"y", "z"}));
  EXPECT_TRUE(state.takeShown().empty());
}

// The query has a side effect: when it answers true, it has also posted the warning.
TEST(ApplicationState, BusyRefusesWithTheWaitingNotice) {
  ApplicationState state;
  EXPECT_FALSE(state.refusedWhileBusy());
  state.set("busy", "Importing flyer.pub…");
  EXPECT_TRUE(state.refusedWhileBusy());
  EXPECT_EQ(toastTexts(state).back(), "Please wait until the current import has finished.");
  EXPECT_EQ(state.get("toasts")[0]["kind"].asString(), "warning");
}

}  // namespace
}  // namespace brisle::editor
