#pragma once

// The import report: what an import dropped or approximated, one entry per
// report code. Every stage of an import reports into one builder while it
// works; the entries are sorted only when the report is built, so stages
// never need to agree on an order.

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/model/value.h"

namespace brisle::import {

enum class ReportSeverity { Dropped, Approx, Info };

// "dropped", "approx" or "info".
std::string_view severityName(ReportSeverity severity);

struct ReportEntry {
  ReportSeverity severity = ReportSeverity::Info;
  std::string code;                // dotted, e.g. "escher.missing"
  std::string message;             // the text of the first report of this code
  std::vector<std::size_t> pages;  // 0-based, ascending; empty means the whole publication
  std::size_t count = 0;           // number of reports of this code
};

struct ReportSource {
  std::string fileName;
  std::optional<std::string> publisherVersion;
};

struct ImportReport {
  ReportSource source;
  std::vector<ReportEntry> entries;
};

class ImportReportBuilder {
 public:
  explicit ImportReportBuilder(ReportSource source = {});

  // The first report of a code fixes its severity and message; every report
  // counts, and a page is recorded once.
  void add(ReportSeverity severity, std::string_view code, std::string_view message,
           std::optional<std::size_t> page = std::nullopt);
  bool has(std::string_view code) const;

  // Entries sorted by severity (dropped, approx, info), then by code in the
  // root locale's collation.
  ImportReport build() const;

 private:
  struct Pending {
    ReportSeverity severity;
    std::string message;
    std::set<std::size_t> pages;
    std::size_t count = 0;
  };
  ReportSource source_;
  std::map<std::string, Pending, std::less<>> entries_;
};

// Sorts entries the way `build` does; the application calls it again after
// adding the entries of the post-import layout.
void sortReportEntries(std::vector<ReportEntry>& entries);

// The report as a plain record: {source: {fileName, publisherVersion},
// entries: [{severity, code, message, pages, count}]}.
model::Value reportToValue(const ImportReport& report);

// Item imports return warnings as plain messages. This files each one under
// the code of the known message it is, so a batch conversion can report them
// like a document import does; unknown messages become "import.warning".
ImportReport reportFromWarnings(const std::string& fileName,
                                const std::vector<std::string>& warnings);

}  // namespace brisle::import
