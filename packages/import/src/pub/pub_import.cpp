/*
 * Runs the import of one publication from bytes to finished document. One report and one budget
 * are shared, and build() is called after mapping so that it includes the entries of every stage.
 */
#include "brisle/import/pub/pub_import.h"

#include <utility>

#include "brisle/import/budget.h"
#include "brisle/import/pub/pub_file.h"
#include "brisle/import/pub/pub_mapping.h"
#include "brisle/import/pub/pub_model.h"
#include "brisle/import/report.h"

namespace brisle::import {

DocumentImportResult importPub(ByteView bytes, const std::string& fileName) {
  ImportReportBuilder report({fileName, std::nullopt});
  ImportBudget budget(report);
  PubFile file = openPubFile(bytes, report, budget);
  const PubModel model = buildPubModel(file, report, budget);
  PubMapping mapped = mapPublication(model, report, fileName);

  DocumentImportResult result;
  result.doc = std::move(mapped.doc);
  result.assets = std::move(mapped.assets);
  result.report = report.build();
  // The builder was created before the version was known, so the source is set again here.
  result.report.source = {fileName, model.publisherVersion};
  result.inlineObjects = std::move(mapped.inlineObjects);
  return result;
}

}  // namespace brisle::import
