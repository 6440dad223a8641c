// brisle-cli export with a .pdf output: a publication as a PDF file, one PDF page per
// selected page, optionally with the bleed and crop marks. The same entry
// serves `brisle-cli export` when its output is a .pdf file.

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "brisle/export/export_pdf.h"
#include "brisle/export/impose_pdf.h"
#include "brisle/model/container.h"
#include "brisle/model/page_sizes.h"
#include "brisle/typeset/layout/typeset_engine.h"
#include "color_profiles.h"
#include "command_registry.h"
#include "file_io.h"
#include "publication_output.h"

namespace brisle::cli {

// Declared outside the unnamed namespace, so both have external linkage and other translation
// units can call them.
int runExportPdf(CommandContext& context);
bool exportsPdf(const std::vector<std::string>& args);

namespace {

constexpr const char* USAGE =
    "Usage: brisle-cli export FILE.bdtp -o OUT.pdf [--pages 1-3,5] [--bleed] [--crop-marks]\n"
    "         [--layout pages|reader-spreads|printer-spreads] [--imposition saddle|side]\n"
    "         [--sheet PAPER] [--creep PT] [--marks crop,fold,registration]\n"
    "         [--scale-to-fit] [--flip-back-sides] [--pdfx]\n";

// The optional fields stay unset unless their option is given, so the exporter can tell a missing
// --creep from "--creep 0".
struct PdfCommandOptions {
  std::string input;
  std::string output;
  std::vector<std::int64_t> pages;  // 1-based as typed; empty: every page
  bool bleed = false;
  bool cropMarks = false;
  exporter::PdfPageLayout layout = exporter::PdfPageLayout::Pages;
  std::optional<std::string> imposition;
  std::optional<model::Size> sheet;
  std::optional<double> creep;
  std::optional<exporter::PdfMarks> marks;
  bool scaleToFit = false;
  bool flipBackSides = false;
  bool pdfx = false;
};

int usageError(CommandContext& context, const std::string& message) {
  context.err << "brisle-cli export: " << message << "\n" << USAGE;
  return EXIT_USAGE;
}

// Limits how many page numbers one command can collect. From an empty list, "1-100000" passes
// because its ends differ by 99999, while "1-100001" is refused. The list never grows past this
// limit, so the subtraction in the check cannot wrap.
constexpr std::size_t MAX_PAGE_LIST = 100000;

// "1-3,5" → 1 2 3 5. Ranges may not run backwards.
bool parsePageList(const std::string& text, std::vector<std::int64_t>& pages) {
  std::size_t start = 0;
  // The limit is inclusive, so a trailing comma still yields a last, empty part, which is checked
  // like the others.
  while (start <= text.size()) {
    // Without another comma, find returns npos and min cuts it to the end of the text. In "1-3,5"
    // the second part starts at 4 and ends at 5.
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string part = text.substr(start, comma - start);
    const std::size_t dash = part.find('-');
    long first = 0, last = 0;
    if (dash == std::string::npos) {
      if (!parsePageNumber(part, first)) return false;
      last = first;
    } else if (!parsePageNumber(part.substr(0, dash), first) ||
               !parsePageNumber(part.substr(dash + 1), last) || last < first) {
      return false;
    }
    // A list longer than any publication is a typing slip, not pages to
    // expand one by one.
    if (static_cast<std::size_t>(last - first) >= MAX_PAGE_LIST - pages.size()) return false;
    // Order and repeats are kept as typed: "3,1-2,1" gives 3 1 2 1. A second --pages adds to the
    // same list.
    for (std::int64_t page = first; page <= last; ++page)
      pages.push_back(page);
    // After the last part this lies one past the text's length, which ends the loop.
    start = comma + 1;
  }
  return !pages.empty();
}

bool parseLayout(const std::string& text, exporter::PdfPageLayout& layout) {
  if (text == "pages") {
    layout = exporter::PdfPageLayout::Pages;
  } else if (text == "reader-spreads") {
    layout = exporter::PdfPageLayout::ReaderSpreads;
  } else if (text == "printer-spreads") {
    layout = exporter::PdfPageLayout::PrinterSpreads;
  } else {
    return false;
  }
  return true;
}

// A paper of the catalogue ("iso-a4"), turned landscape as booklet sheets are.
bool parseSheet(const std::string& text, std::optional<model::Size>& sheet) {
  const std::optional<model::PaperSize> paper = model::paperSize(text);
  // An unknown paper name leaves the sheet unset and becomes a usage error in the caller.
  if (!paper) return false;
  sheet = model::withOrientation({paper->width, paper->height}, "landscape");
  return true;
}

bool parseCreep(const std::string& text, std::optional<double>& creep) {
  // strtod sets errno on a range error but does not clear it, so a value left by an earlier call
  // would look like a failure here.
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // The end check refuses trailing text such as "3pt". The range is written as a negated test so
  // that "nan", which strtod accepts, fails it too.
  if (text.empty() || !end || *end != '\0' || errno != 0 || !(value >= 0 && value <= 36))
    return false;
  creep = value;
  return true;
}

// "crop,fold,registration" in any order and selection.
bool parseMarks(const std::string& text, std::optional<exporter::PdfMarks>& marks) {
  exporter::PdfMarks parsed;
  // Cleared so that crop marks appear only when they are listed: "fold" alone gives fold marks and
  // no crop marks.
  parsed.crop = false;
  std::size_t start = 0;
  // As in parsePageList, an empty text or a trailing comma yields an empty part; here it matches
  // no mark and is refused.
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string mark = text.substr(start, comma - start);
    if (mark == "crop") {
      parsed.crop = true;
    } else if (mark == "fold") {
      parsed.fold = true;
    } else if (mark == "registration") {
      parsed.registration = true;
    } else {
      return false;
    }
    start = comma + 1;
  }
  // Set only when the whole list was valid. A second --marks replaces the first instead of adding
  // to it.
  marks = parsed;
  return true;
}

}  // namespace

bool exportsPdf(const std::vector<std::string>& args) {
  return namesOutput(args, OutputKind::Pdf);
}

// Parses the options, loads the publication, turns the options into exporter settings, lays the
// pages out and writes the PDF. A wrong command line returns EXIT_USAGE before the input is read;
// later failures return EXIT_FAILURE_STATUS.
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
      // hasValue is tested first, so args[i + 1] is never read past the end; the options below
      // that take a value rely on the same order.
      if (!hasValue || !parsePageList(args[i + 1], options.pages))
        return usageError(context, "--pages needs page numbers from 1, such as 1-3,5");
      ++i;
    } else if (arg == "--bleed") {
      options.bleed = true;
    } else if (arg == "--crop-marks") {
      options.cropMarks = true;
    } else if (arg == "--layout") {
      if (!hasValue || !parseLayout(args[i + 1], options.layout))
        return usageError(context, "--layout needs pages, reader-spreads or printer-spreads");
      ++i;
    } else if (arg == "--imposition") {
      if (!hasValue || (args[i + 1] != "saddle" && args[i + 1] != "side"))
        return usageError(context, "--imposition needs saddle or side");
      options.imposition = args[++i];
    } else if (arg == "--sheet") {
      if (!hasValue || !parseSheet(args[i + 1], options.sheet))
        return usageError(context, "--sheet needs a paper such as iso-a4 or us-letter");
      ++i;
    } else if (arg == "--creep") {
      if (!hasValue || !parseCreep(args[i + 1], options.creep))
        return usageError(context, "--creep needs points from 0 to 36");
      ++i;
    } else if (arg == "--marks") {
      if (!hasValue || !parseMarks(args[i + 1], options.marks))
        return usageError(context, "--marks needs a list of crop, fold and registration");
      ++i;
    } else if (arg == "--scale-to-fit") {
      options.scaleToFit = true;
    } else if (arg == "--flip-back-sides") {
      options.flipBackSides = true;
    } else if (arg == "--pdfx") {
      options.pdfx = true;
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
  if (outputKindOf(options.output) != OutputKind::Pdf)
    return usageError(context, "the output must be a .pdf file");

  try {
    model::LoadResult loaded = model::readContainer(readFileBytes(options.input));
    const std::size_t pageCount = loaded.doc["pages"].size();
    exporter::PdfExportOptions pdf;
    // With no --pages, pdf.pages is left untouched, which stands for every page.
    if (!options.pages.empty()) {
      std::vector<std::int64_t> indices;
      for (const std::int64_t page : options.pages) {
        // Page numbers can be compared with the page count only now that the file is loaded. For a
        // four-page publication "1-5" stops at page 5, and nothing is written, not even pages 1 to
        // 4.
        if (static_cast<std::uint64_t>(page) > pageCount) {
          context.err << "brisle-cli export: the publication has " << pageCount
                      << (pageCount == 1 ? " page" : " pages") << ", no page " << page << "\n";
          return EXIT_FAILURE_STATUS;
        }
        // The exporter counts pages from 0, so page 1 becomes index 0.
        indices.push_back(page - 1);
      }
      pdf.pages = std::move(indices);
    }
    pdf.includeBleed = options.bleed;
    pdf.cropMarks = options.cropMarks;
    pdf.layout = options.layout;
    pdf.imposition = options.imposition;
    pdf.sheet = options.sheet;
    pdf.creep = options.creep;
    pdf.marks = options.marks;
    pdf.scaleToFit = options.scaleToFit;
    pdf.flipBackSides = options.flipBackSides;
    // Throws when the colour profiles are not installed; the handler below then reports it before
    // any layout is done or file written.
    if (options.pdfx) pdf.pdfx = printReadyOutputIntent();
    std::vector<std::string> warnings;
    // Warnings are collected and printed only after the file is written, so a failed export shows
    // just its error. The callback refers to the local list, which must exist for as long as the
    // export runs.
    pdf.onWarning = [&warnings](const std::string& warning) { warnings.push_back(warning); };

    PublicationTypesetter typesetter(loaded.doc, loaded.assets);
    const typeset::DocumentLayout layout = typesetter.layOut(loaded.doc);
    // The layout and the fonts come from the same typesetter, so the exporter draws with the fonts
    // the text was measured in. The function that arranges pages on sheets is passed in as the
    // last argument.
    const model::Bytes bytes = exporter::exportPdf(loaded.doc, &layout, typesetter.fonts(),
                                                   loaded.assets, pdf, exporter::imposeSheets);
    // The PDF is complete in memory by now, so an export that fails leaves an existing output file
    // as it was.
    writeFileAtomically(options.output, bytes);
    for (const std::string& warning : warnings)
      context.err << "brisle-cli export: warning: " << warning << "\n";
  } catch (const std::exception& error) {
    // Loading, layout, export and writing all end here on failure, with the exception's text as
    // the message.
    context.err << error.what() << "\n";
    return EXIT_FAILURE_STATUS;
  }
  return EXIT_OK;
}

}  // namespace brisle::cli
