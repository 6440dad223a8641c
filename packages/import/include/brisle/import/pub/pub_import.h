#pragma once

// Opening a Microsoft Publisher file (2002 and later) as a new publication:
// the compound file and its streams, the document structure, the text and
// the drawing layer are read into the publication model, and the model is
// mapped to a publication with its pictures and the objects inline in its
// text. Only a file that is not a Publisher file of a supported version
// is refused (PubFormatError); everything else the import could not carry
// over is in the result's report.

#include <string>

#include "brisle/import/frame.h"

namespace brisle::import {

// Each call has its own report and import budget.
DocumentImportResult importPub(ByteView bytes, const std::string& fileName);

}  // namespace brisle::import
