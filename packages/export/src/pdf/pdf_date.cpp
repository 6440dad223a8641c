/*
 * Converts dates to the PDF form in UTC, either from milliseconds since 1970 or from ISO text. The
 * text path runs DateScanner through parseIsoDate, which yields milliseconds, and then joins the
 * numeric path. Text that does not parse and years outside 0 to 9999 give one fixed date instead
 * of an error, so callers always get a well-formed string.
 */
#include "brisle/export/pdf_date.h"

#include <cstdio>
#include <optional>

namespace brisle::exporter {

namespace {

constexpr long long MILLIS_PER_DAY = 86400000;
constexpr char INVALID_DATE[] = "D:20000101000000Z";

// Days since 1970-01-01 of a proleptic Gregorian date.
long long daysFromCivil(long long year, int month, int day) {
  // Years are counted from March, so a leap day falls at the end of the year and month lengths
  // follow one formula: March starts at day 0, April at 31 and January at 306.
  year -= month <= 2 ? 1 : 0;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const long long yearOfEra = year - era * 400;
  const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 400 Gregorian years have 146097 days; the last constant moves day zero to 1970-01-01.
  return era * 146097 + dayOfEra - 719468;
}

bool isLeapYear(long long year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(long long year, int month) {
  static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : DAYS[month - 1];
}

// Reads the text from left to right. accept and digits leave the position alone when they fail,
// and pos_ never passes the end, so the subtraction in digits cannot wrap.
class DateScanner {
 public:
  explicit DateScanner(std::string_view text) : text_(text) {}

  bool atEnd() const { return pos_ == text_.size(); }
  bool accept(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  std::optional<int> digits(std::size_t count) {
    if (text_.size() - pos_ < count) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const char c = text_[pos_ + i];
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    pos_ += count;
    return value;
  }
  // One or more digits of a fraction of a second, as milliseconds.
  std::optional<int> fractionMillis() {
    int millis = 0;
    std::size_t count = 0;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      // Digits past the third are consumed but cut off, not rounded: "5" gives 500 and "1239"
      // gives 123.
      if (count < 3) millis = millis * 10 + (text_[pos_] - '0');
      ++count;
      ++pos_;
    }
    if (count == 0) return std::nullopt;
    for (std::size_t i = count; i < 3; ++i)
      millis *= 10;
    return millis;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// Accepts a date alone, or a date with hours and minutes and optional seconds, fraction and zone.
// A date alone means midnight UTC, and a time without a zone is taken as UTC too. Seconds stop at
// 59, so a leap second is rejected.
std::optional<long long> parseIsoDate(std::string_view text) {
  DateScanner scan(text);
  const auto year = scan.digits(4);
  if (!year || !scan.accept('-')) return std::nullopt;
  const auto month = scan.digits(2);
  if (!month || *month < 1 || *month > 12 || !scan.accept('-')) return std::nullopt;
  const auto day = scan.digits(2);
  if (!day || *day < 1 || *day > daysInMonth(*year, *month)) return std::nullopt;
  long long millis = daysFromCivil(*year, *month, *day) * MILLIS_PER_DAY;
  if (scan.atEnd()) return millis;
  if (!scan.accept('T') && !scan.accept(' ')) return std::nullopt;
  const auto hour = scan.digits(2);
  if (!hour || *hour > 24 || !scan.accept(':')) return std::nullopt;
  const auto minute = scan.digits(2);
  if (!minute || *minute > 59) return std::nullopt;
  int second = 0, fraction = 0;
  if (scan.accept(':')) {
    const auto secondDigits = scan.digits(2);
    if (!secondDigits || *secondDigits > 59) return std::nullopt;
    second = *secondDigits;
    if (scan.accept('.')) {
      const auto parsed = scan.fractionMillis();
      if (!parsed) return std::nullopt;
      fraction = *parsed;
    }
  }
  // Hour 24 is valid only as exactly 24:00, which the sum below turns into the start of the next
  // day.
  if (*hour == 24 && (*minute != 0 || second != 0 || fraction != 0)) return std::nullopt;
  millis += ((*hour * 60LL + *minute) * 60 + second) * 1000 + fraction;
  // Z must be the last character; text after it makes the whole date invalid.
  if (scan.accept('Z') || scan.atEnd()) return scan.atEnd() ? std::optional(millis) : std::nullopt;
  const bool ahead = scan.accept('+');
  if (!ahead && !scan.accept('-')) return std::nullopt;
  const auto offsetHours = scan.digits(2);
  if (!offsetHours || *offsetHours > 23) return std::nullopt;
  // The colon is optional, so +0200 and +02:00 both work.
  scan.accept(':');
  const auto offsetMinutes = scan.digits(2);
  if (!offsetMinutes || *offsetMinutes > 59 || !scan.atEnd()) return std::nullopt;
  const long long offset = (*offsetHours * 60LL + *offsetMinutes) * 60000;
  // Local time ahead of UTC is later than UTC, so its offset is subtracted: 10:00+02:00 becomes
  // 08:00.
  return ahead ? millis - offset : millis + offset;
}

}  // namespace

std::string pdfDate(long long millis) {
  long long days = millis / MILLIS_PER_DAY;
  long long dayMillis = millis % MILLIS_PER_DAY;
  // Division truncates towards zero, so times before 1970 need a step back: -1 becomes day -1 with
  // 86399999 milliseconds, or 23:59:59.
  if (dayMillis < 0) {
    dayMillis += MILLIS_PER_DAY;
    --days;
  }
  // Civil date from days since the epoch (Howard Hinnant's algorithm).
  const long long shifted = days + 719468;
  const long long era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
  const long long dayOfEra = shifted - era * 146097;
  // Takes out the leap days before dividing by 365. On the era's last day, 146096, this gives
  // 145999 / 365 = 399, where a plain division would give 400.
  const long long yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long long monthIndex = (5 * dayOfYear + 2) / 153;
  const long long day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  // Month index 0 is March, so 10 and 11 are January and February, which belong to the next
  // calendar year.
  const long long month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  // Keeps the year at four digits. Parsed text can get here as well, when a zone offset or hour 24
  // carries it past either end of the range.
  if (year < 0 || year > 9999) return INVALID_DATE;
  char text[64];
  std::snprintf(text, sizeof text, "D:%04lld%02lld%02lld%02lld%02lld%02lldZ", year, month, day,
                dayMillis / 3600000, dayMillis / 60000 % 60, dayMillis / 1000 % 60);
  return text;
}

std::string pdfDate(std::string_view isoDate) {
  const auto millis = parseIsoDate(isoDate);
  return millis ? pdfDate(*millis) : INVALID_DATE;
}

}  // namespace brisle::exporter
