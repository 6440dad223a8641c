// brisle-cli metafile-svg: the SVG text a Windows metafile becomes before it
// is placed, so the conversion can be looked at, or rendered by another
// program and compared with the placed drawing.

#include <ostream>

#include "brisle/import/metafile/metafile.h"
#include "command_registry.h"
#include "file_io.h"

namespace brisle::cli {
namespace {

int runMetafileSvg(CommandContext& context) {
  const auto& args = context.args;
  if (args.size() != 3 || args[1] != "-o") {
    context.err << "Usage: brisle-cli metafile-svg FILE.wmf|FILE.emf -o OUT.svg\n";
    return EXIT_USAGE;
  }
  if (sameFile(args[0], args[2])) {
    context.err << "Refusing to overwrite the input file; choose another output.\n";
    return EXIT_USAGE;
  }
  const model::Bytes bytes = readFileBytes(args[0]);
  import::MetafileConversion conversion;
  try {
    if (import::isEmf(bytes)) {
      conversion = import::convertEmf(bytes);
    } else if (import::isWmf(bytes)) {
      conversion = import::convertWmf(bytes);
    } else {
      context.err << "not a Windows metafile (WMF/EMF).\n";
      return EXIT_FAILURE_STATUS;
    }
  } catch (const import::MetafileError& error) {
    context.err << error.what() << "\n";
    return EXIT_FAILURE_STATUS;
  }
  writeFileAtomically(args[2], model::Bytes(conversion.svg.begin(), conversion.svg.end()));
  context.out << conversion.records << " records, " << conversion.unsupported << " not supported\n";
  return EXIT_OK;
}

const RegisterCommand REGISTER_METAFILE_SVG(
    {"metafile-svg", "metafile-svg FILE.wmf|FILE.emf -o OUT.svg",
     "Write the SVG text that a Windows metafile is converted to before it is placed.",
     &runMetafileSvg});

}  // namespace
}  // namespace brisle::cli
