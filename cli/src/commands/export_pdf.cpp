// brisle-cli export with a .pdf output: a publication as a PDF file, one PDF page per
// selected page, optionally with the bleed and crop marks. The same entry
// serves `brisle-cli export` when its output is a .pdf file.

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <ostream>
#include <string>
#include <vector>

#include "brisle/export/export_pdf.h"
#include "brisle/model/container.h"
#include "brisle/typeset/fonts/bundled_font_files.h"
#include "brisle/typeset/fonts/bundled_fonts.h"
#include "brisle/typeset/layout/typeset_engine.h"
#include "command_registry.h"
#include "file_io.h"

namespace brisle::cli {

int runExportPdf(CommandContext& context);
bool exportsPdf(const std::vector<std::string>& args);

namespace {

constexpr const char* USAGE =
    "Usage: brisle-cli export FILE.bdtp -o OUT.pdf [--pages 1-3,5] [--bleed] [--crop-marks]\n";

struct PdfCommandOptions {
  std::string input;
  std::string output;
  std::vector<std::int64_t> pages;  // 1-based as typed; empty: every page
  bool bleed = false;
  bool cropMarks = false;
};

int usageError(CommandContext& context, const std::string& message) {
  context.err << "brisle-cli export: " << message << "\n" << USAGE;
  return EXIT_USAGE;
}

bool hasPdfExtension(const std::string& path) {
  if (path.size() < 4) return false;
  std::string extension = path.substr(path.size() - 4);
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension == ".pdf";
}

bool parsePageNumber(const std::string& text, std::int64_t& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  errno = 0;
  value = std::strtoll(text.c_str(), nullptr, 10);
  return errno == 0 && value >= 1;
}

// "1-3,5" → 1 2 3 5. Ranges may not run backwards.
bool parsePageList(const std::string& text, std::vector<std::int64_t>& pages) {
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string part = text.substr(start, comma - start);
    const std::size_t dash = part.find('-');
    std::int64_t first = 0, last = 0;
    if (dash == std::string::npos) {
      if (!parsePageNumber(part, first)) return false;
      last = first;
    } else if (!parsePageNumber(part.substr(0, dash), first) ||
               !parsePageNumber(part.substr(dash + 1), last) || last < first) {
      return false;
    }
    for (std::int64_t page = first; page <= last; ++page)
      pages.push_back(page);
    start = comma + 1;
  }
  return !pages.empty();
}

// Fonts embedded in the publication join the built-in ones, so that text
// set in them is embedded as it was laid out.
void registerFonts(typeset::HbFontRegistry& fonts, const model::LoadResult& loaded) {
  typeset::loadBundledFonts(fonts, typeset::directoryFontLoader(typeset::bundledFontsDir()));
  for (const model::Member& asset : loaded.doc["assets"].members()) {
    if (asset.value["kind"].asStringView() != "font") continue;
    const model::SharedBytes bytes = loaded.assets.get(asset.key);
    if (!bytes) continue;
    try {
      fonts.registerFont(*bytes);
    } catch (const typeset::FontError&) {
      // A damaged font asset leaves its text to the substitutes.
    }
  }
}

}  // namespace

bool exportsPdf(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if ((args[i] == "-o" || args[i] == "--output") && hasPdfExtension(args[i + 1])) return true;
  }
  return false;
}

int runExportPdf(CommandContext& context) {
  PdfCommandOptions options;
  const auto& args = context.args;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "-o" || arg == "--output") {
      if (!hasValue) return usageError(context, "-o needs a file name");
      options.output = args[++i];
    } else if (arg == "--pages") {
      if (!hasValue || !parsePageList(args[i + 1], options.pages))
        return usageError(context, "--pages needs page numbers from 1, such as 1-3,5");
      ++i;
    } else if (arg == "--bleed") {
      options.bleed = true;
    } else if (arg == "--crop-marks") {
      options.cropMarks = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return usageError(context, "unknown option " + arg);
    } else if (options.input.empty()) {
      options.input = arg;
    } else {
      return usageError(context, "more than one input file");
    }
  }
  if (options.input.empty()) return usageError(context, "no input file");
  if (options.output.empty()) return usageError(context, "no output file (-o OUT.pdf)");
  if (!hasPdfExtension(options.output))
    return usageError(context, "the output must be a .pdf file");

  try {
    model::LoadResult loaded = model::readContainer(readFileBytes(options.input));
    const std::size_t pageCount = loaded.doc["pages"].size();
    exporter::PdfExportOptions pdf;
    if (!options.pages.empty()) {
      std::vector<std::int64_t> indices;
      for (const std::int64_t page : options.pages) {
        if (static_cast<std::uint64_t>(page) > pageCount) {
          context.err << "brisle-cli export: the publication has " << pageCount
                      << (pageCount == 1 ? " page" : " pages") << ", no page " << page << "\n";
          return EXIT_FAILURE_STATUS;
        }
        indices.push_back(page - 1);
      }
      pdf.pages = std::move(indices);
    }
    pdf.includeBleed = options.bleed;
    pdf.cropMarks = options.cropMarks;
    std::vector<std::string> warnings;
    pdf.onWarning = [&warnings](const std::string& warning) { warnings.push_back(warning); };

    typeset::HbFontRegistry fonts;
    registerFonts(fonts, loaded);
    typeset::TypesetEngine engine(fonts);
    engine.prepare(loaded.doc);
    const typeset::DocumentLayout layout = engine.layout(loaded.doc);
    const model::Bytes bytes = exporter::exportPdf(loaded.doc, &layout, fonts, loaded.assets, pdf);
    writeFileAtomically(options.output, bytes);
    for (const std::string& warning : warnings)
      context.err << "brisle-cli export: warning: " << warning << "\n";
  } catch (const std::exception& error) {
    context.err << error.what() << "\n";
    return EXIT_FAILURE_STATUS;
  }
  return EXIT_OK;
}

}  // namespace brisle::cli
