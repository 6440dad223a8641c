/*
 * Holds the interface state in one record value and calls changed() after each write to it.
 * Messages take two paths: notify puts a toast into the record for display and also queues the
 * full notification until takeShown collects it. Dismissing a toast alters only the record, not
 * that queue.
 */
#include "brisle/editor/application_state.h"
#include "brisle/editor/interface_texts.h"

namespace brisle::editor {

// Info leaves the switch, so its name is also the fallback for a value outside the enumeration.
// parseNoticeKind mirrors this by reading unknown names as Info.
std::string_view noticeKindName(NoticeKind kind) {
  switch (kind) {
    case NoticeKind::Success:
      return "success";
    case NoticeKind::Warning:
      return "warning";
    case NoticeKind::Error:
      return "error";
    case NoticeKind::Info:
      break;
  }
  return "info";
}

NoticeKind parseNoticeKind(std::string_view name) {
  if (name == "success") return NoticeKind::Success;
  if (name == "warning") return NoticeKind::Warning;
  if (name == "error") return NoticeKind::Error;
  return NoticeKind::Info;
}

ApplicationState::ApplicationState()
    : record_(Value::object({
          {"dialog", nullptr},
          {"ribbonTab", "home"},
          {"backstage", false},
          {"backstagePage", "new"},
          {"palette", false},
          {"toasts", Value::array()},
          {"saveTarget", nullptr},
          {"untitledName", nullptr},
          {"importReport", nullptr},
          {"busy", nullptr},
          {"recent", Value::array()},
          {"boot", Value::object({{"stage", t("app.loading")}, {"progress", 0}})},
          {"integrations", Value::object()},
          {"cursor", nullptr},
      })) {}

void ApplicationState::update(const Value& partial) {
  // The members are gathered in a copy, so listeners get one change call for the whole set and no
  // half-updated record is stored.
  Value record = record_;
  for (const auto& member : partial.members())
    record = record.with(member.key, member.value);
  record_ = record;
  changed();
}

void ApplicationState::set(std::string_view key, Value value) {
  record_ = record_.with(key, std::move(value));
  changed();
}

Notification ApplicationState::notify(std::string text, NoticeKind kind,
                                      std::optional<int> durationMs) {
  Notification notice{nextNoticeId_++, kind, std::move(text),
                      durationMs.value_or(kind == NoticeKind::Error ? ERROR_NOTICE_MS : NOTICE_MS)};
  std::vector<Value> others;
  // A toast with the same text is dropped whatever its kind, so repeating a message moves it to
  // the end under a new id. The comparison uses notice.text because text has been moved from.
  for (const Value& toast : record_["toasts"].elements())
    if (toast["text"].asString() != notice.text) others.push_back(toast);
  // One place is kept for the new toast. With a maximum of 4 and five others, keep is 3 and
  // copying starts at index 2, which drops the two oldest. The maximum must be at least 1, or this
  // subtraction wraps.
  std::size_t keep = MAX_VISIBLE_NOTICES - 1;
  std::vector<Value> toasts;
  for (std::size_t i = others.size() > keep ? others.size() - keep : 0; i < others.size(); ++i)
    toasts.push_back(others[i]);
  toasts.push_back(Value::object({{"id", static_cast<double>(notice.id)},
                                  {"kind", noticeKindName(kind)},
                                  {"text", notice.text}}));
  // Queued before set() runs, so code reached through changed() can already collect it. The
  // duration travels only in this notification, not in the toast record.
  shown_.push_back(notice);
  set("toasts", Value::array(std::move(toasts)));
  return notice;
}

void ApplicationState::dismiss(std::int64_t id) {
  std::vector<Value> toasts;
  bool found = false;
  for (const Value& toast : record_["toasts"].elements()) {
    if (static_cast<std::int64_t>(toast["id"].asNumber()) == id) {
      found = true;
    } else {
      toasts.push_back(toast);
    }
  }
  // An unknown id causes no write and so no change call.
  if (found) set("toasts", Value::array(std::move(toasts)));
}

std::vector<Notification> ApplicationState::takeShown() {
  std::vector<Notification> shown;
  // The swap empties the queue, so each notification is handed out once.
  shown.swap(shown_);
  return shown;
}

bool ApplicationState::refusedWhileBusy() {
  if (!isBusy()) return false;
  notify(t("toast.busy"), NoticeKind::Warning);
  return true;
}

}  // namespace brisle::editor
