#pragma once

// Dates of the document information dictionary: "D:YYYYMMDDHHmmSSZ", always
// in UTC and without an offset part.

#include <string>
#include <string_view>

namespace brisle::exporter {

std::string pdfDate(long long millisecondsSinceEpoch);

// Parses an ISO 8601 date ("2024-03-05", "2024-03-05T14:07:09.000Z",
// "2024-03-05T15:07:09+01:00"; a time without an offset is taken as UTC);
// anything else gives "D:20000101000000Z".
std::string pdfDate(std::string_view isoDate);

}  // namespace brisle::exporter
