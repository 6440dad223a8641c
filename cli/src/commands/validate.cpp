// brisle-cli validate: open a publication as the editor would, report what
// was refused or repaired, and optionally write the repaired copy.

#include <ostream>

#include "brisle/model/container.h"
#include "command_registry.h"
#include "file_io.h"

namespace brisle::cli {
namespace {

// Warnings go to the normal output and still end in EXIT_OK; only a document that readContainer
// refuses gives the failure status. A script that cares about repairs has to look for "OK" in the
// output.
int runValidate(CommandContext& context) {
  std::string input, output;
  for (std::size_t i = 0; i < context.args.size(); ++i) {
    const std::string& arg = context.args[i];
    if (arg == "-o" && i + 1 < context.args.size()) {
      output = context.args[++i];
    } else if (!arg.empty() && arg[0] != '-' && input.empty()) {
      input = arg;
    } else {
      // An empty input is the signal for the usage message below. The break matters: without it a
      // later argument could fill input again and hide the error. A trailing -o without a value
      // also ends here.
      input.clear();
      break;
    }
  }
  if (input.empty()) {
    context.err << "Usage: brisle-cli validate FILE.bdtp [-o REPAIRED.bdtp]\n";
    return EXIT_USAGE;
  }
  // The text comparison also catches equal paths when the file does not exist, where sameFile
  // returns false.
  if (!output.empty() && (output == input || sameFile(input, output))) {
    context.err << "Refusing to overwrite the input file; choose another output.\n";
    return EXIT_USAGE;
  }
  model::Bytes bytes = readFileBytes(input);
  model::LoadResult loaded;
  try {
    loaded = model::readContainer(bytes);
  } catch (const model::DocumentError& error) {
    context.err << error.what() << "\n";
    return EXIT_FAILURE_STATUS;
  }
  for (const auto& warning : loaded.warnings)
    context.out << "warning: " << warning << "\n";
  if (loaded.warnings.empty()) context.out << "OK\n";
  if (!output.empty()) {
    writeFileAtomically(output, model::writeContainer(loaded.doc, loaded.assets));
    context.out << "Wrote " << output << "\n";
  }
  return EXIT_OK;
}

const RegisterCommand REGISTER_VALIDATE(
    {"validate", "validate FILE.bdtp [-o REPAIRED.bdtp]",
     "Open a publication with all checks and repairs; print the warnings and optionally write "
     "the repaired copy (never over the input).",
     &runValidate});

}  // namespace
}  // namespace brisle::cli
