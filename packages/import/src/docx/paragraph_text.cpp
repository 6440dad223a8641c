/*
 * Collects a paragraph's text as formatted runs and recognises list markers typed by hand. append
 * trims incoming text to the budget and merges it into the last run where it can. size_ follows
 * the bytes held through both append and removePrefix, and build relies on it to tell whether any
 * text is left. A marker length from detectTypedList is in bytes, the unit removePrefix takes.
 */
#include "docx/paragraph_text.h"

#include <algorithm>
#include <array>

#include "brisle/model/text.h"

namespace brisle::import::docx {
namespace {

// • · ▪ ◦ ‣ – ⁃ * -
constexpr std::array<std::string_view, 9> TYPED_BULLETS = {"\xE2\x80\xA2",
                                                           "\xC2\xB7",
                                                           "\xE2\x96\xAA",
                                                           "\xE2\x97\xA6",
                                                           "\xE2\x80\xA3",
                                                           "\xE2\x80\x93",
                                                           "\xE2\x81\x83",
                                                           "*",
                                                           "-"};

model::Value runRecord(const std::string& text, const model::Value& props,
                       const std::optional<std::string>& link) {
  // The link member is left out, not set to null, when the run has no link.
  std::vector<model::Member> members = {{"text", text}, {"styleId", nullptr}, {"props", props}};
  if (link) members.push_back({"link", *link});
  return model::Value::object(std::move(members));
}

}  // namespace

void ParagraphText::append(std::string_view text, const model::Value& props,
                           const std::optional<std::string>& link) {
  if (text.empty()) return;
  const std::size_t units = model::utf16Length(text);
  const std::size_t granted = state_->grantText(units);
  // The budget counts UTF-16 units but the text is UTF-8, so the grant is converted to a byte
  // position before cutting.
  if (granted < units) text = text.substr(0, model::utf8IndexOfUtf16(text, granted));
  // A grant of zero leaves nothing, and no empty run may be stored for it.
  if (text.empty()) return;
  size_ += text.size();
  if (!runs_.empty()) {
    Run& last = runs_.back();
    // Text of the same format costs no run, since grantRun is then not called; nor does the first
    // run of a paragraph. On refusal the text is kept but loses its own props and link.
    const bool sameFormat = last.link == link && model::equivalent(last.props, props);
    // Past the budget of formatting changes the text keeps the last format.
    if (sameFormat || !state_->grantRun()) {
      last.text += text;
      return;
    }
  }
  runs_.push_back(Run{std::string(text), props, link});
}

std::string ParagraphText::text() const {
  std::string text;
  text.reserve(size_);
  for (const Run& run : runs_)
    text += run.text;
  return text;
}

// The prefix may span runs: removing 3 bytes from "1", "." and "\tText" leaves two empty runs and
// "Text". The cut ignores character boundaries, so the count must end on one.
void ParagraphText::removePrefix(std::size_t bytes) {
  for (Run& run : runs_) {
    if (bytes == 0) break;
    const std::size_t cut = std::min(bytes, run.text.size());
    run.text.erase(0, cut);
    bytes -= cut;
    size_ -= cut;
  }
}

model::Value ParagraphText::build(const std::optional<std::string>& styleId,
                                  const model::Value& props,
                                  const model::Value& emptyRunProps) const {
  std::vector<model::Value> runs;
  runs.reserve(runs_.size());
  for (const Run& run : runs_)
    runs.push_back(runRecord(run.text, run.props, run.link));
  // Tests size_ and not the run list, because removePrefix can leave runs without text behind.
  if (size_ == 0) runs = {runRecord(std::string(), emptyRunProps, std::nullopt)};
  const model::Value paragraph =
      model::Value::object({{"styleId", styleId ? model::Value(*styleId) : model::Value()},
                            {"props", props},
                            {"runs", model::Value::array(std::move(runs))}});
  return model::normalizeRuns(paragraph);
}

std::optional<TypedListMarker> detectTypedList(std::string_view text) {
  std::size_t at = 0;
  const bool leadingTab = !text.empty() && text[0] == '\t';
  if (leadingTab) at = 1;
  const std::string_view rest = text.substr(at);
  for (const std::string_view bullet : TYPED_BULLETS) {
    // The size check guards the read of the byte after the bullet, which must be a tab; "- item"
    // with a space is no marker.
    if (rest.size() > bullet.size() && rest.starts_with(bullet) && rest[bullet.size()] == '\t')
      return TypedListMarker{"ps_bullet", at + bullet.size() + 1};
  }
  std::size_t digits = 0;
  // Counting goes up to four so that a longer number is seen and rejected, not matched by its
  // first three digits.
  while (digits < rest.size() && digits < 4 && rest[digits] >= '0' && rest[digits] <= '9')
    ++digits;
  if (digits == 0 || digits > 3) return std::nullopt;
  const std::string_view after = rest.substr(digits);
  // For "\t12)\tText" at is 1 and digits 2, so the length is 5: both tabs, the number and the
  // bracket.
  if (after.size() >= 2 && (after[0] == '.' || after[0] == ')') && after[1] == '\t')
    return TypedListMarker{"ps_number", at + digits + 2};
  // A bare number needs the leading tab: "\t7\tText" gives length 3, while "7\tText" stays plain
  // text.
  if (leadingTab && !after.empty() && after[0] == '\t')
    return TypedListMarker{"ps_number", at + digits + 1};
  return std::nullopt;
}

}  // namespace brisle::import::docx
