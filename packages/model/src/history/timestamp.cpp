/*
 * Formats an instant as UTC text using integer calendar arithmetic. The input is floored to whole
 * milliseconds and split into a day number and a remainder within that day. The day number then
 * becomes a civil date, and the remainder supplies the clock fields.
 */
#include "history/timestamp.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace brisle::model {

namespace {

struct CivilDate {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

// Days since 1970-01-01 to a proleptic Gregorian date (Howard Hinnant's
// algorithm), independent of the C library's time zone handling.
CivilDate civilFromDays(std::int64_t days) {
  // Moves day 0 to 0000-03-01. With years starting in March, the leap day falls at the end of a
  // year.
  days += 719468;
  std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  unsigned monthIndex = (5 * dayOfYear + 2) / 153;
  unsigned day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  // Index 0 is March, so 10 and 11 are January and February of the next calendar year.
  unsigned month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  std::int64_t year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
  return {year, month, day};
}

}  // namespace

std::string formatUtcTimestamp(double millisecondsSinceEpoch) {
  constexpr std::int64_t MS_PER_DAY = 86400000;
  auto total = static_cast<std::int64_t>(std::floor(millisecondsSinceEpoch));
  // Rounds down for negative totals: -1 gives day -1 and inDay 86399999, which prints as
  // 1969-12-31T23:59:59.999Z.
  std::int64_t days = total >= 0 ? total / MS_PER_DAY : (total - MS_PER_DAY + 1) / MS_PER_DAY;
  std::int64_t inDay = total - days * MS_PER_DAY;
  CivilDate date = civilFromDays(days);
  char text[40];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02d:%02d:%02d.%03dZ",
                static_cast<long long>(date.year), date.month, date.day,
                static_cast<int>(inDay / 3600000), static_cast<int>(inDay / 60000 % 60),
                static_cast<int>(inDay / 1000 % 60), static_cast<int>(inDay % 1000));
  return text;
}

}  // namespace brisle::model
