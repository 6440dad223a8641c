/*
 * Gathers what an import dropped or approximated into a report and turns that report into a model
 * value. ImportReportBuilder merges repeated findings by code, build() lists them in sorted order,
 * and reportToValue writes the result out with severities as names. reportFromWarnings feeds the
 * same builder from plain warning strings, using a table of known messages to recover their
 * severity and code.
 */
#include "brisle/import/report.h"

#include <algorithm>

#include "brisle/model/text_services.h"

namespace brisle::import {

std::string_view severityName(ReportSeverity severity) {
  switch (severity) {
    case ReportSeverity::Dropped:
      return "dropped";
    case ReportSeverity::Approx:
      return "approx";
    // Leaves the switch for the final return, which also covers a value outside the enumerators.
    case ReportSeverity::Info:
      break;
  }
  return "info";
}

ImportReportBuilder::ImportReportBuilder(ReportSource source) : source_(std::move(source)) {}

void ImportReportBuilder::add(ReportSeverity severity, std::string_view code,
                              std::string_view message, std::optional<std::size_t> page) {
  // The code alone identifies an entry. The first call fixes severity and message; later calls
  // with that code only raise the count and may add a page. Adding "html.images" as Dropped and
  // then as Info leaves one Dropped entry with count 2.
  auto found = entries_.find(code);
  if (found == entries_.end()) {
    found =
        entries_.emplace(std::string(code), Pending{severity, std::string(message), {}, 0}).first;
  }
  // A new entry starts at 0, so first and repeated findings are counted by this same line.
  ++found->second.count;
  if (page) found->second.pages.insert(*page);
}

bool ImportReportBuilder::has(std::string_view code) const {
  return entries_.find(code) != entries_.end();
}

// Copies out of the builder without changing it, so more findings can be added and the report
// built again.
ImportReport ImportReportBuilder::build() const {
  ImportReport report;
  report.source = source_;
  for (const auto& [code, pending] : entries_) {
    report.entries.push_back(ReportEntry{pending.severity,
                                         code,
                                         pending.message,
                                         {pending.pages.begin(), pending.pages.end()},
                                         pending.count});
  }
  sortReportEntries(report.entries);
  return report;
}

void sortReportEntries(std::vector<ReportEntry>& entries) {
  model::TextServices& services = model::textServices();
  std::stable_sort(entries.begin(), entries.end(), [&](const ReportEntry& a, const ReportEntry& b) {
    // Compares the enumerators' underlying values, so renumbering ReportSeverity reorders reports.
    // Codes decide only within one severity, and entries that collate equal keep their order.
    if (a.severity != b.severity) return a.severity < b.severity;
    return services.collate(a.code, b.code, "") < 0;
  });
}

model::Value reportToValue(const ImportReport& report) {
  std::vector<model::Value> entries;
  for (const ReportEntry& entry : report.entries) {
    std::vector<model::Value> pages(entry.pages.begin(), entry.pages.end());
    entries.push_back(model::Value::object({{"severity", severityName(entry.severity)},
                                            {"code", entry.code},
                                            {"message", entry.message},
                                            {"pages", model::Value::array(std::move(pages))},
                                            {"count", entry.count}}));
  }
  // The key is written even when no version is known; it then holds a default-constructed Value.
  model::Value version = report.source.publisherVersion
                             ? model::Value(*report.source.publisherVersion)
                             : model::Value();
  return model::Value::object(
      {{"source", model::Value::object(
                      {{"fileName", report.source.fileName}, {"publisherVersion", version}})},
       {"entries", model::Value::array(std::move(entries))}});
}

namespace {

// A message is matched whole, full stop included. Rewording a warning where it is raised without
// changing it here turns it into a generic "import.warning".
struct KnownWarning {
  std::string_view message;
  ReportSeverity severity;
  std::string_view code;
};

// The messages the text path and the Word converter return as warnings.
constexpr KnownWarning KNOWN_WARNINGS[] = {
    {"Tables were flattened to tab-separated paragraphs.", ReportSeverity::Approx,
     "text.tablesFlattened"},
    {"Images inside HTML were not imported.", ReportSeverity::Dropped, "html.images"},
    {"Pictures and drawings inside the DOCX were not imported.", ReportSeverity::Dropped,
     "docx.pictures"},
    {"Equations were not imported.", ReportSeverity::Dropped, "docx.equations"},
    {"Footnotes/endnotes were not imported.", ReportSeverity::Dropped, "docx.notes"},
    {"The publication has more text than can be imported; the rest of the text was left out.",
     ReportSeverity::Dropped, "limits.textChars"},
};

}  // namespace

ImportReport reportFromWarnings(const std::string& fileName,
                                const std::vector<std::string>& warnings) {
  ImportReportBuilder builder(ReportSource{fileName, std::nullopt});
  // "a.docx: Equations were not imported." loses "a.docx: " and then matches the table as
  // "docx.equations", Dropped. With an empty file name the prefix would be a bare ": ", so nothing
  // is stripped.
  const std::string prefix = fileName + ": ";
  for (const std::string& warning : warnings) {
    std::string_view message = warning;
    if (!fileName.empty() && message.starts_with(prefix)) message.remove_prefix(prefix.size());
    const auto known = std::find_if(std::begin(KNOWN_WARNINGS), std::end(KNOWN_WARNINGS),
                                    [&](const KnownWarning& k) { return k.message == message; });
    if (known != std::end(KNOWN_WARNINGS)) {
      builder.add(known->severity, known->code, message);
    } else {
      // Text outside the table is still reported, filed as Approx under one shared code.
      builder.add(ReportSeverity::Approx, "import.warning", message);
    }
  }
  return builder.build();
}

}  // namespace brisle::import
