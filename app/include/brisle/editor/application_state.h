#pragma once

// The small record shared by every part of the user interface: the open
// dialog, the ribbon tab, the File view, the command palette, the visible
// notifications, the save target and the name remembered from an import,
// the busy text of a long operation, the recent files, the start-up
// progress and the status of the optional modules. Every change notifies
// the subscribers; the record itself is a plain value, so the shell renders
// exactly what it reads.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/model/value.h"

namespace brisle::editor {

using model::Value;

inline constexpr int ERROR_NOTICE_MS = 7000;
inline constexpr int NOTICE_MS = 3500;
inline constexpr std::size_t MAX_VISIBLE_NOTICES = 4;
inline constexpr const char* MESSAGE_BUSY = "Please wait until the current import has finished.";

enum class NoticeKind { Info, Success, Warning, Error };
std::string_view noticeKindName(NoticeKind kind);
// Unknown names read as Info.
NoticeKind parseNoticeKind(std::string_view name);

struct Notification {
  std::int64_t id = 0;
  NoticeKind kind = NoticeKind::Info;
  std::string text;
  int durationMs = NOTICE_MS;  // after which the shell dismisses it
};

class ApplicationState {
 public:
  using Listener = std::function<void()>;

  ApplicationState();

  // The whole record (toasts as {id, kind, text}).
  const Value& record() const noexcept { return record_; }
  // Merges the members of `partial` and notifies.
  void update(const Value& partial);
  void set(std::string_view key, Value value);
  const Value& get(std::string_view key) const { return record_[key]; }

  // Shows a notice: a visible one with the same text goes, at most the three
  // newest others stay, the new one is appended.
  Notification notify(std::string text, NoticeKind kind = NoticeKind::Info,
                      std::optional<int> durationMs = std::nullopt);
  void dismiss(std::int64_t id);
  // The notices shown since the last call, for the shell to time them.
  std::vector<Notification> takeShown();

  bool isBusy() const { return !record_["busy"].isNull(); }
  // True, after the busy warning, while a long operation runs.
  bool refusedWhileBusy();

  // The last successful open or save of a publication file ({name, path,
  // handle}), or null.
  const Value& saveTarget() const { return record_["saveTarget"]; }
  const Value& untitledName() const { return record_["untitledName"]; }

  void setListener(Listener listener) { listener_ = std::move(listener); }

 private:
  void changed() {
    if (listener_) listener_();
  }

  Value record_;
  std::int64_t nextNoticeId_ = 1;
  std::vector<Notification> shown_;
  Listener listener_;
};

}  // namespace brisle::editor
