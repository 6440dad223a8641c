#pragma once

// The conversion behind docxToParagraphs, under budget limits of the
// caller's choosing (tests use small ones).

#include "brisle/import/budget.h"
#include "brisle/import/frame.h"
#include "brisle/import/text_import.h"

namespace brisle::import::docx {

TextConversion convertDocx(ByteView bytes, const ImportBudget::Limits& limits);

}  // namespace brisle::import::docx
