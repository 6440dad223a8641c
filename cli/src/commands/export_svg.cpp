// brisle-cli export with a .svg output: one page of a publication as a self-contained SVG
// document, text as glyph outlines and pictures inlined. The same entry
// serves `brisle-cli export` when its output is a .svg file.

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <ostream>
#include <string>
#include <vector>

#include "brisle/export/export_svg.h"
#include "brisle/model/container.h"
#include "brisle/typeset/layout/typeset_engine.h"
#include "command_registry.h"
#include "file_io.h"
#include "publication_output.h"

namespace brisle::cli {

// Both functions have external linkage because runExport in export_png.cpp declares and calls
// them; a changed signature has to be changed there as well.
int runExportSvg(CommandContext& context);
bool exportsSvg(const std::vector<std::string>& args);

namespace {

constexpr const char* USAGE =
    "Usage: brisle-cli export FILE.bdtp -o OUT.svg [--page N] [--bleed] [--no-background]\n";

// The defaults describe a plain call: the first page, cut at the trim, with its background. An
// empty input or output means that the argument has not been seen.
struct SvgCommandOptions {
  std::string input;
  std::string output;
  long page = 1;  // 1-based, as people count pages
  bool bleed = false;
  // Starts as true because the command line can only switch it off, with --no-background.
  bool background = true;
};

int usageError(CommandContext& context, const std::string& message) {
  context.err << "brisle-cli export: " << message << "\n" << USAGE;
  return EXIT_USAGE;
}

}  // namespace

// Looks at the arguments before they are parsed, so that runExport can choose the handler without
// knowing the SVG options.
bool exportsSvg(const std::vector<std::string>& args) {
  return namesOutput(args, OutputKind::Svg);
}

// Parses all arguments before touching a file, then loads, typesets, exports and writes. Wrong
// usage returns EXIT_USAGE; a missing page or an exception from the work returns
// EXIT_FAILURE_STATUS.
int runExportSvg(CommandContext& context) {
  SvgCommandOptions options;
  const auto& args = context.args;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "-o" || arg == "--output") {
      if (!hasValue) return usageError(context, "-o needs a file name");
      options.output = args[++i];
    } else if (arg == "--page") {
      // The test of hasValue must come first, as it guards the access to args[i + 1]. The index
      // moves past the value only after it has been accepted.
      if (!hasValue || !parsePageNumber(args[i + 1], options.page))
        return usageError(context, "--page needs a page number from 1");
      ++i;
    } else if (arg == "--bleed") {
      options.bleed = true;
    } else if (arg == "--no-background") {
      options.background = false;
    } else if (!arg.empty() && arg[0] == '-') {
      return usageError(context, "unknown option " + arg);
    } else if (options.input.empty()) {
      options.input = arg;
    } else {
      return usageError(context, "more than one input file");
    }
  }
  if (options.input.empty()) return usageError(context, "no input file");
  if (options.output.empty()) return usageError(context, "no output file (-o OUT.svg)");
  // A repeated -o replaces the earlier name, so the kind is checked on the name that will really
  // be written.
  if (outputKindOf(options.output) != OutputKind::Svg)
    return usageError(context, "the output must be a .svg file");

  try {
    model::LoadResult loaded = model::readContainer(readFileBytes(options.input));
    if (!hasPage(context.err, "export", loaded.doc, options.page)) return EXIT_FAILURE_STATUS;
    // The typesetter has to stay alive until the export is done, because its fonts are used again
    // there along with the layout.
    PublicationTypesetter typesetter(loaded.doc, loaded.assets);
    const typeset::DocumentLayout layout = typesetter.layOut(loaded.doc);
    exporter::SvgExportOptions svg;
    svg.includeBleed = options.bleed;
    svg.background = options.background;
    // The whole document is built in memory before anything is written, so an export that throws
    // leaves no partial file. The page index counts from 0: --page 1 passes 0.
    const std::string text =
        exporter::exportSvg(loaded.doc, &layout, typesetter.fonts(), loaded.assets,
                            static_cast<std::size_t>(options.page - 1), svg);
    // The file writer takes bytes, so the text is copied over character by character, with no
    // change of encoding.
    writeFileAtomically(options.output, model::Bytes(text.begin(), text.end()));
  } catch (const std::exception& error) {
    context.err << error.what() << "\n";
    return EXIT_FAILURE_STATUS;
  }
  return EXIT_OK;
}

}  // namespace brisle::cli
