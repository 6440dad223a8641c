/*
 * Reads title, subject, author, keywords and two dates from an OLE property set stream.
 * readDocumentProperties fetches the stream and turns failures into a report entry;
 * readSummaryInformation first walks the property table to collect offsets and the code page, then
 * decodes the values. Reads of the stream go through PropertyBytes, which checks bounds, so
 * truncated data gives zeros or shortened strings rather than a read past the end.
 */
#include "brisle/import/pub/document_properties.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "brisle/import/pub/pub_file.h"
#include "brisle/model/text.h"
#include "compound/utf16_text.h"
#include "text/windows_1252.h"

namespace brisle::import {

namespace {

constexpr std::uint16_t PROPERTY_SET_MARK = 0xFFFE;
constexpr std::size_t SECTION_OFFSET_AT = 44;
constexpr std::size_t MAX_PROPERTIES = 256;

constexpr std::uint32_t ID_CODE_PAGE = 1;
constexpr std::uint32_t ID_TITLE = 2;
constexpr std::uint32_t ID_SUBJECT = 3;
constexpr std::uint32_t ID_AUTHOR = 4;
constexpr std::uint32_t ID_KEYWORDS = 5;
constexpr std::uint32_t ID_CREATED = 12;
constexpr std::uint32_t ID_MODIFIED = 13;

constexpr std::uint32_t TYPE_STRING8 = 30;
constexpr std::uint32_t TYPE_STRING16 = 31;
constexpr std::uint32_t TYPE_FILE_TIME = 64;

constexpr std::uint32_t CODE_PAGE_UTF8 = 65001;
constexpr std::uint32_t CODE_PAGE_UTF16 = 1200;

// FILETIME ticks per millisecond, and the milliseconds from 1601 to 1970.
constexpr std::uint64_t TICKS_PER_MS = 10000;
constexpr std::uint64_t MS_1601_TO_1970 = 11644473600000ULL;
constexpr std::uint64_t MAX_MS_AFTER_1970 = 8640000000000000ULL;

// Reads inside one stream; anything outside reads as absent.
class PropertyBytes {
 public:
  explicit PropertyBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  // Compares by subtraction, because at + count could wrap around for a huge offset and pass the
  // check.
  bool has(std::size_t at, std::size_t count) const {
    return at <= bytes_.size() && bytes_.size() - at >= count;
  }
  std::uint32_t u16(std::size_t at) const {
    return has(at, 2) ? static_cast<std::uint32_t>(bytes_[at] | (bytes_[at + 1] << 8)) : 0;
  }
  std::uint32_t u32(std::size_t at) const {
    if (!has(at, 4)) return 0;
    return u16(at) | (u16(at + 2) << 16);
  }
  std::uint64_t u64(std::size_t at) const {
    return has(at, 8) ? std::uint64_t{u32(at)} | (std::uint64_t{u32(at + 4)} << 32) : 0;
  }
  // At most `count` bytes from `at`, cut at the end of the stream.
  std::span<const std::uint8_t> slice(std::size_t at, std::uint64_t count) const {
    // The count is 64-bit since the byte length of a UTF-16 string is twice a 32-bit unit count.
    if (at >= bytes_.size()) return {};
    return bytes_.subspan(
        at, static_cast<std::size_t>(std::min<std::uint64_t>(count, bytes_.size() - at)));
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

std::string cutAtZero(std::string text) {
  const auto zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return text;
}

// An unset code page arrives as 0 and, like any page other than UTF-8 and UTF-16, is decoded as
// Windows-1252. The text ends at the first zero, so a terminator included in the count does not
// reach the result.
std::string decodeString8(std::span<const std::uint8_t> bytes, std::uint32_t codePage) {
  if (codePage == CODE_PAGE_UTF16) return cutAtZero(utf16ToUtf8(utf16LeUnits(bytes)));
  if (codePage == CODE_PAGE_UTF8) {
    const std::string raw(bytes.begin(), bytes.end());
    return cutAtZero(utf16ToUtf8(utf8ToUtf16(raw)));  // repairs malformed sequences
  }
  std::string text;
  for (const std::uint8_t byte : bytes) {
    if (byte == 0) break;
    text += byte < 0x80 ? std::string(1, static_cast<char>(byte))
                        : model::toUtf8(windows1252CodePoint(byte));
  }
  return text;
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
  // Shifts the origin to 0000-03-01, so that a leap day falls at the end of its year. Day 0
  // becomes 719468: era 4, day 135080 of the era, year 369, day 306 of that year and month index
  // 10, which gives day 1, month 1 and year 369 + 1600 + 1 = 1970.
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
  day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

}  // namespace

std::optional<std::string> fileTimeToIso(std::uint64_t fileTime) {
  const std::uint64_t ms1601 = fileTime / TICKS_PER_MS;
  // The 1970 epoch itself is rejected with everything before it, which also makes a zero timestamp
  // read as absent.
  if (ms1601 <= MS_1601_TO_1970) return std::nullopt;
  const std::uint64_t ms = ms1601 - MS_1601_TO_1970;
  if (ms >= MAX_MS_AFTER_1970) return std::nullopt;
  std::int64_t year = 0;
  unsigned month = 0, day = 0;
  const std::uint64_t msPerDay = 86400000;
  civilFromDays(static_cast<std::int64_t>(ms / msPerDay), year, month, day);
  const std::uint64_t inDay = ms % msPerDay;
  char buffer[40];
  // Years beyond 9999 take the expanded ISO form with a sign and six digits, such as +010000. The
  // limit above keeps years within six digits, so the text fits the buffer.
  const char* format = year > 9999 ? "+%06lld-%02u-%02uT%02u:%02u:%02u.%03uZ"
                                   : "%04lld-%02u-%02uT%02u:%02u:%02u.%03uZ";
  std::snprintf(buffer, sizeof buffer, format, static_cast<long long>(year), month, day,
                static_cast<unsigned>(inDay / 3600000), static_cast<unsigned>(inDay / 60000 % 60),
                static_cast<unsigned>(inDay / 1000 % 60), static_cast<unsigned>(inDay % 1000));
  return std::string(buffer);
}

std::optional<PubDocumentProperties> readSummaryInformation(std::span<const std::uint8_t> bytes) {
  const PropertyBytes in(bytes);
  if (!in.has(0, 2) || in.u16(0) != PROPERTY_SET_MARK) return std::nullopt;
  const std::size_t section = in.u32(SECTION_OFFSET_AT);
  if (!in.has(section, 8)) return std::nullopt;
  const std::size_t count = std::min<std::size_t>(in.u32(section + 4), MAX_PROPERTIES);

  struct Property {
    std::uint32_t id;
    std::size_t offset;  // in the stream
  };
  std::vector<Property> properties;
  std::uint32_t codePage = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // The table follows two 32-bit words, the second being the count, and has 8 bytes per entry:
    // id, then offset. Offsets are relative to the section start, so 40 in a section at 48 means
    // stream position 88.
    const std::size_t entry = section + 8 + 8 * i;
    if (!in.has(entry, 8)) break;
    const std::uint64_t offset = std::uint64_t{section} + in.u32(entry + 4);
    if (offset >= bytes.size()) continue;
    properties.push_back({in.u32(entry), static_cast<std::size_t>(offset)});
    // Strings are decoded only after the whole table has been seen, as the code page may be listed
    // after them. Its 16 bits are read unsigned: 0xFDE9 is 65001, UTF-8.
    if (properties.back().id == ID_CODE_PAGE) codePage = in.u16(offset + 4);
  }

  PubDocumentProperties result;
  for (const auto& property : properties) {
    const std::uint32_t type = in.u32(property.offset);
    std::optional<std::string> text;
    std::optional<std::string> time;
    // A value starts with its type; a string then has its count at +4 and its data at +8. The
    // count is in bytes here, but in 16-bit units for TYPE_STRING16.
    if (type == TYPE_STRING8) {
      text = decodeString8(in.slice(property.offset + 8, in.u32(property.offset + 4)), codePage);
    } else if (type == TYPE_STRING16) {
      const auto units =
          in.slice(property.offset + 8, 2 * std::uint64_t{in.u32(property.offset + 4)});
      text = cutAtZero(utf16ToUtf8(utf16LeUnits(units)));
    } else if (type == TYPE_FILE_TIME && in.has(property.offset + 4, 8)) {
      time = fileTimeToIso(in.u64(property.offset + 4));
    }
    // A value of an unexpected type leaves the field alone, and a repeated id overwrites the
    // earlier value.
    switch (property.id) {
      case ID_TITLE:
        if (text) result.title = *text;
        break;
      case ID_SUBJECT:
        if (text) result.subject = *text;
        break;
      case ID_AUTHOR:
        if (text) result.author = *text;
        break;
      case ID_KEYWORDS:
        if (text) result.keywords = *text;
        break;
      case ID_CREATED:
        if (time) result.created = time;
        break;
      case ID_MODIFIED:
        if (time) result.modified = time;
        break;
      default:
        break;
    }
  }
  return result;
}

PubDocumentProperties readDocumentProperties(CompoundFile& container, ImportReportBuilder& report) {
  try {
    const auto bytes = container.stream(PUB_SUMMARY_STREAM);
    if (!bytes) return {};
    // An empty result falls through to the report entry below, just like a CfbError. A stream that
    // does not exist is not reported, because that case has already returned.
    if (auto properties = readSummaryInformation(*bytes)) return std::move(*properties);
  } catch (const CfbError&) {
  }
  report.add(ReportSeverity::Info, "meta.damaged", "Document properties could not be read.");
  return {};
}

}  // namespace brisle::import
