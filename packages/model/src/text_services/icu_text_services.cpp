// Text services over ICU. Break iterators, collators and formats are costly
// to create, so each is made once per language and kept; a mutex guards the
// memos because an import may run on a thread of its own.

#include <unicode/brkiter.h>
#include <unicode/calendar.h>
#include <unicode/coll.h>
#include <unicode/dcfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>

#include "text_services/platform.h"

namespace brisle::model {

namespace {

// ICU indexes texts with int32_t; longer texts are not segmented.
constexpr std::size_t MAX_ICU_LENGTH = INT32_MAX;

// An empty tag means the process's default locale; a tag ICU cannot parse gives the root locale,
// so callers get a usable locale without checking for errors.
icu::Locale localeFor(std::string_view lang) {
  if (lang.empty()) return icu::Locale::getDefault();
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale = icu::Locale::forLanguageTag(
      icu::StringPiece(lang.data(), static_cast<int32_t>(lang.size())), status);
  if (U_FAILURE(status) || locale.isBogus()) return icu::Locale::getRoot();
  return locale;
}

// Stricter than localeFor, which hides a bad tag behind the root locale. A tag that parses but
// names no language, such as "und", is refused too; an empty tag passes because it stands for the
// default.
bool validTag(std::string_view lang) {
  if (lang.empty()) return true;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale = icu::Locale::forLanguageTag(
      icu::StringPiece(lang.data(), static_cast<int32_t>(lang.size())), status);
  return U_SUCCESS(status) && !locale.isBogus() && locale.getLanguage()[0] != '\0';
}

// Wraps the text without copying it, and `false` tells ICU that it is not null-terminated. The
// buffer must outlive the result, and the caller must have checked that the length fits int32_t.
icu::UnicodeString alias(std::u16string_view text) {
  return icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size()));
}

// Copies by explicit length, since the ICU buffer need not end in a null.
std::u16string toU16(const icu::UnicodeString& s) {
  return std::u16string(s.getBuffer(), static_cast<std::size_t>(s.length()));
}

std::string toUtf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

// The answer when ICU fails: 2024, 3, 5 gives "2024-03-05".
std::string isoDate(int year, int month, int day) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
  return buffer;
}

// Asks ICU for the locale's own order and separators for year, month and day, then formats noon
// GMT of that date. A failure at any checked step gives the ISO form.
std::string formatNumericDate(int year, int month, int day, std::string_view lang) {
  const icu::Locale locale = localeFor(lang);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  // Must come before the generator is used, as it may be null after a failure.
  if (U_FAILURE(status)) return isoDate(year, month, day);
  // The skeleton yMd is what browsers show for a date by default.
  const icu::UnicodeString pattern = generator->getBestPattern(u"yMd", status);
  // The calls here share one status, and ICU functions do nothing once it holds a failure, so a
  // single check after the calendar covers the pattern, the format and the calendar.
  icu::SimpleDateFormat format(pattern, locale, status);
  icu::GregorianCalendar gregorian(*icu::TimeZone::getGMT(), status);
  if (U_FAILURE(status)) return isoDate(year, month, day);
  // A new calendar holds the current time; clearing it removes the fields that set() does not
  // cover, such as milliseconds.
  gregorian.clear();
  // ICU counts months from zero, so March goes in as 2.
  gregorian.set(year, month - 1, day, 12, 0, 0);
  const UDate instant = gregorian.getTime(status);
  // The format starts out in the default time zone. In a zone 13 hours ahead, noon GMT would print
  // as the next day.
  format.setTimeZone(*icu::TimeZone::getGMT());
  icu::UnicodeString out;
  format.format(instant, out);
  return U_FAILURE(status) ? isoDate(year, month, day) : toUtf8(out);
}

class IcuTextServices final : public TextServices {
 public:
  std::vector<WordSegment> wordSegments(std::u16string_view text, std::string_view lang) override {
    std::vector<WordSegment> segments;
    if (text.empty()) return segments;
    // Too long for ICU's indexes, so the whole text counts as one word; a missing iterator is
    // answered the same way.
    if (text.size() > MAX_ICU_LENGTH) return {{0, text.size(), true}};
    // Held for the whole walk, not just the lookup, because the shared iterator keeps its text and
    // position between calls.
    std::lock_guard<std::mutex> lock(mutex_);
    icu::BreakIterator* words = wordIterator(lang);
    if (!words) return {{0, text.size(), true}};
    // A named variable, because the iterator refers to this string while it walks.
    const icu::UnicodeString source = alias(text);
    words->setText(source);
    std::int32_t start = words->first();
    for (std::int32_t end = words->next(); end != icu::BreakIterator::DONE;
         start = end, end = words->next()) {
      // Rule status values below this limit mark spaces, punctuation and the like; numbers,
      // letters, kana and ideographs lie above it.
      const bool wordLike = words->getRuleStatus() >= UBRK_WORD_NONE_LIMIT;
      segments.push_back(
          {static_cast<std::size_t>(start), static_cast<std::size_t>(end), wordLike});
    }
    // Detach the iterator from the caller's buffer before it goes away.
    words->setText(icu::UnicodeString());
    return segments;
  }

  // Uses full case mapping, so the length may change: "ß" becomes "SS". The language matters too,
  // as Turkish maps "i" to a dotted capital. No lock is needed, since no memo is touched.
  std::u16string toUpper(std::u16string_view text, std::string_view lang) override {
    if (text.size() > MAX_ICU_LENGTH) return std::u16string(text);
    // A real copy rather than an alias, because ICU changes the string in place.
    icu::UnicodeString s(text.data(), static_cast<int32_t>(text.size()));
    return toU16(s.toUpper(localeFor(lang)));
  }

  std::u16string toLower(std::u16string_view text, std::string_view lang) override {
    if (text.size() > MAX_ICU_LENGTH) return std::u16string(text);
    icu::UnicodeString s(text.data(), static_cast<int32_t>(text.size()));
    return toU16(s.toLower(localeFor(lang)));
  }

  std::string decimalSeparator(std::string_view lang) override {
    // A bad tag gets a plain point here instead of the root locale's symbols.
    if (!validTag(lang)) return ".";
    UErrorCode status = U_ZERO_ERROR;
    const icu::DecimalFormatSymbols symbols(localeFor(lang), status);
    if (U_FAILURE(status)) return ".";
    const std::string separator =
        toUtf8(symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
    return separator.empty() ? "." : separator;
  }

  // Every layout pass asks for today's date; building the pattern
  // generator costs more than the rest of laying out a page, so the last
  // answer is kept.
  std::string numericDate(int year, int month, int day, std::string_view lang) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // The language is part of the key, so the same day asked for in another language is formatted
    // anew.
    DateKey key{year, month, day, std::string(lang)};
    if (lastDate_ && lastDate_->first == key) return lastDate_->second;
    std::string text = formatNumericDate(year, month, day, lang);
    // Replaces the earlier entry. Callers that alternate between two languages therefore miss each
    // time.
    lastDate_.emplace(std::move(key), text);
    return text;
  }

  // Reduces the result to -1, 0 or 1. Without a collator, or when the comparison fails, plain byte
  // order decides.
  int collate(std::string_view a, std::string_view b, std::string_view lang) override {
    std::lock_guard<std::mutex> lock(mutex_);
    icu::Collator* collator = collatorFor(lang);
    if (!collator) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = collator->compareUTF8(
        icu::StringPiece(a.data(),
                         static_cast<int32_t>(std::min<std::size_t>(a.size(), INT32_MAX))),
        icu::StringPiece(b.data(),
                         static_cast<int32_t>(std::min<std::size_t>(b.size(), INT32_MAX))),
        status);
    if (U_FAILURE(status)) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    return result == UCOL_LESS ? -1 : (result == UCOL_EQUAL ? 0 : 1);
  }

  // Takes whatever encoding names ICU knows; an unknown name gives nullopt. The converter belongs
  // to this call alone, so no lock is taken.
  std::optional<std::u16string> decodeLegacy(std::string_view bytes,
                                             std::string_view encoding) override {
    // Half the limit, so that the output size still fits int32_t: 1073741823 * 2 + 1 is exactly
    // 2147483647.
    if (bytes.size() > MAX_ICU_LENGTH / 2) return std::nullopt;
    const std::string name(encoding);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name.c_str(), &status);
    if (U_FAILURE(status) || !converter) return std::nullopt;
    // Every byte yields at most two UTF-16 units.
    std::u16string out(bytes.size() * 2 + 1, u'\0');
    const int32_t length = ucnv_toUChars(converter, out.data(), static_cast<int32_t>(out.size()),
                                         bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    // Closed before the status check, so that a failed conversion does not leak the converter.
    ucnv_close(converter);
    if (U_FAILURE(status)) return std::nullopt;
    // Cuts the buffer from its worst-case size down to the units actually written.
    out.resize(static_cast<std::size_t>(length));
    return out;
  }

 private:
  // The caller must hold mutex_. A failed creation stays in the map as null, so it is not tried
  // again for that language. The map keeps ownership of the returned iterator.
  icu::BreakIterator* wordIterator(std::string_view lang) {
    auto [it, inserted] = words_.try_emplace(std::string(lang));
    if (inserted) {
      UErrorCode status = U_ZERO_ERROR;
      it->second.reset(icu::BreakIterator::createWordInstance(localeFor(lang), status));
      if (U_FAILURE(status)) it->second.reset();
    }
    return it->second.get();
  }

  // Works like wordIterator, under the same lock and with failures remembered as null.
  icu::Collator* collatorFor(std::string_view lang) {
    auto [it, inserted] = collators_.try_emplace(std::string(lang));
    if (inserted) {
      UErrorCode status = U_ZERO_ERROR;
      it->second.reset(icu::Collator::createInstance(localeFor(lang), status));
      if (U_FAILURE(status)) it->second.reset();
    }
    return it->second.get();
  }

  // Guards the three memos below. It is not recursive, so the private helpers rely on their
  // callers' lock and must not take it themselves.
  std::mutex mutex_;
  using DateKey = std::tuple<int, int, int, std::string>;
  std::optional<std::pair<DateKey, std::string>> lastDate_;
  // Keyed by the tag as given, so two spellings of one language get separate entries. Entries stay
  // for the life of the object.
  std::map<std::string, std::unique_ptr<icu::BreakIterator>, std::less<>> words_;
  std::map<std::string, std::unique_ptr<icu::Collator>, std::less<>> collators_;
};

}  // namespace

std::unique_ptr<TextServices> createPlatformTextServices() {
  return std::make_unique<IcuTextServices>();
}

}  // namespace brisle::model
