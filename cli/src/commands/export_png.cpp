// brisle-cli export: draw a page of a publication into a file. A PNG is the
// page's trim box on white paper at the requested resolution, drawn exactly
// as the editor draws it, without the frames of empty pictures.

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <ostream>
#include <string>

#include "brisle/model/container.h"
#include "brisle/render/png_export.h"
#include "brisle/typeset/layout/typeset_engine.h"
#include "command_registry.h"
#include "file_io.h"
#include "publication_output.h"

namespace brisle::cli {

// The other output kinds of `export`, chosen by the output's extension.
int runExportPdf(CommandContext& context);
// These are declared here rather than through a header, so each signature must match its
// definition in brisle::cli. Inside the unnamed namespace below they would name different
// functions with internal linkage.
bool exportsPdf(const std::vector<std::string>& args);
int runExportSvg(CommandContext& context);
bool exportsSvg(const std::vector<std::string>& args);

namespace {

constexpr const char* USAGE =
    "Usage: brisle-cli export FILE.bdtp -o OUT.png [--page N] [--dpi D]\n";

struct ExportOptions {
  // An empty string means not given yet, both for telling a second input file apart and for the
  // checks after parsing.
  std::string input;
  std::string output;
  long page = 1;  // 1-based, as people count pages
  double dpi = render::DEFAULT_PNG_DPI;
};

// Returns the exit status as well as printing, so that a parsing branch can report and leave in
// one statement.
int usageError(CommandContext& context, const std::string& message) {
  context.err << "brisle-cli export: " << message << "\n" << USAGE;
  return EXIT_USAGE;
}

// Accepts the text only if strtol reads it to the end: "12" passes, "12x" stops at the x and
// fails. Empty text needs its own test because it also leaves end at the terminating null. errno
// is cleared first since strtol sets it on overflow but does not reset it. The value is
// overwritten even on failure.
bool parseWhole(const std::string& text, long& value) {
  errno = 0;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && end && *end == '\0' && errno == 0;
}

// Follows the same whole-text rule as parseWhole. strtod also takes forms such as "1.5e2" and
// "nan", so the range is left to the caller.
bool parseNumber(const std::string& text, double& value) {
  errno = 0;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && end && *end == '\0' && errno == 0;
}

// The PDF and SVG handlers get the untouched arguments and parse them by their own options.
// Whatever they do not claim, including a command without an output, is parsed and reported here
// as a PNG export.
int runExport(CommandContext& context) {
  if (exportsPdf(context.args)) return runExportPdf(context);
  if (exportsSvg(context.args)) return runExportSvg(context);
  ExportOptions options;
  const auto& args = context.args;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    bool hasValue = i + 1 < args.size();
    if (arg == "-o" || arg == "--output") {
      if (!hasValue) return usageError(context, "-o needs a file name");
      options.output = args[++i];
    } else if (arg == "--page") {
      if (!hasValue || !parseWhole(args[i + 1], options.page) || options.page < 1)
        return usageError(context, "--page needs a page number from 1");
      ++i;
    } else if (arg == "--dpi") {
      // The range is written as a negated "inside" test so that NaN, for which both comparisons
      // are false, is refused too.
      if (!hasValue || !parseNumber(args[i + 1], options.dpi) ||
          !(options.dpi >= render::MIN_PNG_DPI && options.dpi <= render::MAX_PNG_DPI))
        return usageError(context, "--dpi needs a resolution from 72 to 600");
      ++i;
    } else if (!arg.empty() && arg[0] == '-') {
      return usageError(context, "unknown option " + arg);
    } else if (options.input.empty()) {
      options.input = arg;
    } else {
      return usageError(context, "more than one input file");
    }
  }
  if (options.input.empty()) return usageError(context, "no input file");
  if (options.output.empty()) return usageError(context, "no output file (-o OUT.png)");
  if (outputKindOf(options.output) != OutputKind::Png)
    return usageError(context, "the output must be a .png file");

  try {
    model::LoadResult loaded = model::readContainer(readFileBytes(options.input));
    // The upper bound of the page number can be checked only now, once the document is loaded.
    if (!hasPage(context.err, "export", loaded.doc, options.page)) return EXIT_FAILURE_STATUS;
    PublicationTypesetter typesetter(loaded.doc, loaded.assets);
    const typeset::DocumentLayout layout = typesetter.layOut(loaded.doc);
    render::PagePngOptions png;
    png.dpi = options.dpi;
    // The renderer counts pages from 0, so --page 3 passes 2; parsing has ensured that the number
    // is at least 1.
    model::Bytes bytes =
        render::renderPagePng(loaded.doc, &layout, &typesetter.fonts(), &loaded.assets,
                              static_cast<std::size_t>(options.page - 1), png);
    // Writing comes last, so a failure in loading, layout or drawing leaves an existing output
    // file as it was.
    writeFileAtomically(options.output, bytes);
  } catch (const std::exception& error) {
    context.err << error.what() << "\n";
    return EXIT_FAILURE_STATUS;
  }
  return EXIT_OK;
}

const RegisterCommand REGISTER_EXPORT(
    {"export",
     "export FILE.bdtp -o OUT.pdf [--pages 1-3,5] [--bleed] [--crop-marks] | -o OUT.png [--page N] "
     "[--dpi D] | -o OUT.svg [--page N] [--bleed]",
     "Write the publication, or the listed pages, as PDF with embedded subset fonts; or draw one "
     "page (default 1) as a PNG at 72 to 600 dpi (default 150) or as an SVG document.",
     &runExport});

}  // namespace
}  // namespace brisle::cli
