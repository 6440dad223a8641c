#pragma once

// What one conversion of a Word document shares across its parts: the
// warnings, each once in the order they arose, and the import budget that
// caps how much text and how many formatting changes it may produce.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/import/budget.h"
#include "brisle/import/report.h"

namespace brisle::import::docx {

class ConversionState {
 public:
  explicit ConversionState(const ImportBudget::Limits& limits = ImportBudget::defaultLimits())
      : budget_(report_, limits) {}
  ConversionState(const ConversionState&) = delete;
  ConversionState& operator=(const ConversionState&) = delete;

  void warn(std::string_view warning);
  const std::vector<std::string>& warnings() const { return warnings_; }
  std::vector<std::string> takeWarnings() { return std::move(warnings_); }

  // How many of `units` UTF-16 code units of text may still be added.
  std::size_t grantText(std::size_t units);
  bool textExhausted() const { return budget_.exhausted(BudgetCounter::TextChars); }
  // Whether one more run with a format of its own may be added.
  bool grantRun();

 private:
  std::vector<std::string> warnings_;
  ImportReportBuilder report_;
  ImportBudget budget_;
};

}  // namespace brisle::import::docx
