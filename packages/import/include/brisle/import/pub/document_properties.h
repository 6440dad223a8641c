#pragma once

// The document properties of a Publisher file: title, author, subject,
// keywords and the creation and modification times, from the OLE property
// set in the "\x05SummaryInformation" stream. Only the few property types
// these fields use are read; every offset is checked against the stream.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "brisle/import/compound/compound_file.h"
#include "brisle/import/report.h"

namespace brisle::import {

struct PubDocumentProperties {
  std::string title;
  std::string author;
  std::string subject;
  std::string keywords;
  std::optional<std::string> created;  // ISO 8601 in UTC, e.g. "2010-05-03T12:34:56.000Z"
  std::optional<std::string> modified;
};

// Nothing when the bytes are not a property set.
std::optional<PubDocumentProperties> readSummaryInformation(std::span<const std::uint8_t> bytes);

// The properties of the file, empty when it has none; a stream that cannot
// be read is reported as "meta.damaged".
PubDocumentProperties readDocumentProperties(CompoundFile& container, ImportReportBuilder& report);

// A FILETIME (100-ns units since 1601-01-01) as ISO 8601, when it lies after
// 1970-01-01 and less than 8.64 × 10^15 ms after it.
std::optional<std::string> fileTimeToIso(std::uint64_t fileTime);

}  // namespace brisle::import
