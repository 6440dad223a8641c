/*
 * Checks the import report and the budget that writes into it. The builder gathers entries by
 * code, merges repeats and hands out a sorted report, which can become a plain JSON record or be
 * made from a list of warning strings. ImportBudget holds a reference to a builder and counts down
 * a limit per counter; when a request exceeds what is left, it files a limits entry there. The
 * builder therefore has to outlive the budget, and is read after the takes.
 */
#include <gtest/gtest.h>

#include "brisle/import/budget.h"
#include "brisle/import/report.h"
#include "brisle/model/json.h"

namespace brisle::import {
namespace {

TEST(ImportReportBuilder, MergesReportsOfOneCode) {
  ImportReportBuilder builder(ReportSource{"a.pub", "2003"});
  // Three adds under one code give one entry. Severity and message stay those of the first add,
  // even though the second is Dropped. Pages 3, 1, 3 become the sorted set 1, 3, while the count
  // is 3 because it counts adds, not pages.
  builder.add(ReportSeverity::Approx, "text.font", "first", 3);
  builder.add(ReportSeverity::Dropped, "text.font", "second", 1);
  builder.add(ReportSeverity::Approx, "text.font", "third", 3);
  const ImportReport report = builder.build();
  ASSERT_EQ(report.entries.size(), 1u);
  const ReportEntry& entry = report.entries[0];
  EXPECT_EQ(entry.severity, ReportSeverity::Approx);
  EXPECT_EQ(entry.message, "first");
  EXPECT_EQ(entry.pages, (std::vector<std::size_t>{1, 3}));
  EXPECT_EQ(entry.count, 3u);
}

TEST(ImportReportBuilder, SortsBySeverityThenCode) {
  ImportReportBuilder builder;
  builder.add(ReportSeverity::Info, "a.info", "i");
  builder.add(ReportSeverity::Approx, "b.approx", "x");
  builder.add(ReportSeverity::Dropped, "z.dropped", "z");
  builder.add(ReportSeverity::Approx, "a.approx", "y");
  // Added last but expected first: Dropped sorts ahead of Approx and Info, and within one severity
  // the code decides, so escher.missing precedes z.dropped.
  builder.add(ReportSeverity::Dropped, "escher.missing", "e");
  std::vector<std::string> codes;
  for (const ReportEntry& entry : builder.build().entries)
    codes.push_back(entry.code);
  EXPECT_EQ(codes, (std::vector<std::string>{"escher.missing", "z.dropped", "a.approx", "b.approx",
                                             "a.info"}));
}

TEST(ImportReport, AsPlainRecord) {
  ImportReportBuilder builder(ReportSource{"f.pub", std::nullopt});
  builder.add(ReportSeverity::Dropped, "escher.truncated", "Cut.", 0);
  // Compared as text, so key order is part of the check. An absent version is written as null, not
  // left out, and page 0 is an ordinary page index.
  EXPECT_EQ(model::toJson(reportToValue(builder.build())),
            R"({"source":{"fileName":"f.pub","publisherVersion":null},"entries":[)"
            R"({"severity":"dropped","code":"escher.truncated","message":"Cut.","pages":[0],)"
            R"("count":1}]})");
}

TEST(ReportFromWarnings, FilesKnownMessagesUnderTheirCodes) {
  // The leading file name is cut off before the message is matched, and a message without a known
  // code falls back to import.warning. That entry lands in the middle because the result follows
  // code order, not input order.
  const ImportReport report = reportFromWarnings(
      "page.html", {"page.html: Images inside HTML were not imported.",
                    "Tables were flattened to tab-separated paragraphs.", "Something else."});
  ASSERT_EQ(report.entries.size(), 3u);
  EXPECT_EQ(report.entries[0].code, "html.images");
  EXPECT_EQ(report.entries[0].message, "Images inside HTML were not imported.");
  EXPECT_EQ(report.entries[1].code, "import.warning");
  EXPECT_EQ(report.entries[2].code, "text.tablesFlattened");
}

TEST(ImportBudget, GrantsWhatIsLeftAndReportsEachLimitOnce) {
  ImportReportBuilder report;
  ImportBudget::Limits limits = ImportBudget::defaultLimits();
  // With 4 characters allowed, a request for 10 is granted 4 and the next one for 3 is granted 0.
  // Both fall short, yet the report has one entry with count 1, since a limit is reported once.
  limits[static_cast<std::size_t>(BudgetCounter::TextChars)] = 4;
  ImportBudget budget(report, limits);
  EXPECT_EQ(budget.take(BudgetCounter::TextChars, 10), 4u);
  EXPECT_EQ(budget.remaining(BudgetCounter::TextChars), 0u);
  EXPECT_EQ(budget.take(BudgetCounter::TextChars, 3), 0u);
  const ImportReport built = report.build();
  ASSERT_EQ(built.entries.size(), 1u);
  EXPECT_EQ(built.entries[0].code, "limits.textChars");
  EXPECT_EQ(built.entries[0].severity, ReportSeverity::Dropped);
  EXPECT_EQ(built.entries[0].count, 1u);
  EXPECT_EQ(built.entries[0].message,
            "The publication has more text than can be imported; the rest of the text was left "
            "out.");
}

TEST(ImportBudget, TakeAllIsAllOrNothing) {
  ImportReportBuilder report;
  ImportBudget budget(report);
  // The default shape limit is 50000, so 49999 leaves 1. The request for 2 is refused and takes
  // nothing, which is why the single shape still fits afterwards.
  EXPECT_TRUE(budget.takeAll(BudgetCounter::Shapes, 49999));
  EXPECT_FALSE(budget.takeAll(BudgetCounter::Shapes, 2));
  EXPECT_EQ(budget.remaining(BudgetCounter::Shapes), 1u);
  EXPECT_TRUE(budget.takeAll(BudgetCounter::Shapes, 1));
  EXPECT_EQ(budget.take(BudgetCounter::Runs, 5), 5u);
  // Requests met in full leave no entry; the refused shape request did, even though one shape was
  // still available.
  EXPECT_FALSE(report.has("limits.runs"));
  EXPECT_TRUE(report.has("limits.shapes"));
}

TEST(ImportBudget, DefaultLimits) {
  struct Row {
    BudgetCounter counter;
    const char* name;
    std::uint64_t limit;
  };
  // Pins the names as well as the numbers, because the name is the tail of the report code, as in
  // limits.textChars. The byte limit equals 512 × 1024 × 1024.
  for (const Row& row : {Row{BudgetCounter::TextChars, "textChars", 8000000},
                         Row{BudgetCounter::Runs, "runs", 1000000},
                         Row{BudgetCounter::PropertyBlocks, "propertyBlocks", 2000000},
                         Row{BudgetCounter::Shapes, "shapes", 50000},
                         Row{BudgetCounter::TableCells, "tableCells", 20000},
                         Row{BudgetCounter::DecodedBytes, "decodedBytes", 536870912}}) {
    EXPECT_EQ(budgetCounterName(row.counter), row.name);
    EXPECT_EQ(defaultBudgetLimit(row.counter), row.limit);
  }
}

}  // namespace
}  // namespace brisle::import
