#pragma once

// brisle-cli convert --batch: every Publisher, Word, HTML and Markdown file
// under a folder, converted into another folder.
//
// Each conversion runs in a child process of this same program (`convert
// FILE -o OUT --report json`), so a file that crashes the importer, exhausts
// memory or runs past its time limit costs only its own entry; the batch
// goes on. Up to `jobs` children run at once. Outputs keep the input's folder
// structure below the output folder and are never overwritten: an output that
// exists already is reported as skipped.

#include "command_registry.h"

namespace brisle::cli {

// True when the convert command line asks for a batch.
bool isBatchConversion(const std::vector<std::string>& args);

int runBatchConversion(CommandContext& context);

}  // namespace brisle::cli
