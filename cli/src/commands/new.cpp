// brisle-cli new: a new, empty publication from the defaults a user gets
// from File > New, written as a .bdtp file.

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ostream>
#include <string>

#include "brisle/model/container.h"
#include "brisle/model/defaults.h"
#include "brisle/model/page_sizes.h"
#include "command_registry.h"
#include "file_io.h"

namespace brisle::cli {
namespace {

constexpr const char* USAGE =
    "Usage: brisle-cli new [--size ID] [--orientation portrait|landscape] [--pages N] [--facing] "
    "OUT.bdtp\n";

// The platform locale is the environment's ("de_DE.UTF-8" becomes "de-DE");
// the C locale counts as none.
std::string environmentLocale() {
  // The first variable that is set and not empty decides. An empty one counts as unset and the
  // next is tried.
  for (const char* name : {"LC_ALL", "LC_PAPER", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string locale(value);
    // Cuts off the encoding and the modifier: "de_DE.UTF-8" and "de_DE@euro" both become "de_DE".
    // Without either mark find_first_of returns npos and the whole text is kept.
    locale = locale.substr(0, locale.find_first_of(".@"));
    // Tested after the cut, so that "C.UTF-8" counts as the C locale too. This ends the search:
    // with LC_ALL=C, a LANG of "de_DE" is not looked at.
    if (locale == "C" || locale == "POSIX" || locale.empty()) return std::string();
    for (char& c : locale) {
      if (c == '_') c = '-';
    }
    return locale;
  }
  return std::string();
}

// Succeeds only for a whole number from 1 to INT_MAX, and leaves count unchanged otherwise. The
// upper test matters where long is wider than int, as the cast would otherwise change the value.
// "3x" fails because end stops at the x.
bool parsePageCount(const std::string& text, int& count) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value < 1 || value > INT_MAX) return false;
  count = static_cast<int>(value);
  return true;
}

int usageError(CommandContext& context, const std::string& message) {
  context.err << "brisle-cli new: " << message << "\n" << USAGE;
  return EXIT_USAGE;
}

// Checks every argument before the document is made, so wrong usage writes no file.
int runNew(CommandContext& context) {
  model::DocumentOptions options;
  std::string output;
  const std::vector<std::string>& args = context.args;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    bool takesValue = arg == "--size" || arg == "--orientation" || arg == "--pages";
    // One test covers the three options with a value, so each branch below may advance the index
    // without checking again.
    if (takesValue && i + 1 >= args.size()) return usageError(context, arg + " needs a value");
    if (arg == "--size") {
      const std::string& id = args[++i];
      // The id is checked here so that a misspelt size is reported as an error of usage rather
      // than passed on to createDocument.
      if (!model::paperSize(id)) return usageError(context, "unknown page size \"" + id + "\"");
      options.paperId = id;
    } else if (arg == "--orientation") {
      const std::string& orientation = args[++i];
      if (orientation != "portrait" && orientation != "landscape") {
        return usageError(context, "orientation must be \"portrait\" or \"landscape\", not \"" +
                                       orientation + "\"");
      }
      options.orientation = orientation;
    } else if (arg == "--pages") {
      int count = 0;
      // The index advances inside the condition, so args[i] in the message below is already the
      // refused value and not the option.
      if (!parsePageCount(args[++i], count)) {
        return usageError(context,
                          "--pages needs a whole number of at least 1, not \"" + args[i] + "\"");
      }
      options.pageCount = count;
    } else if (arg == "--facing") {
      options.facingPages = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return usageError(context, "unknown option \"" + arg + "\"");
    } else if (output.empty()) {
      output = arg;
    } else {
      return usageError(context, "only one output file may be given");
    }
  }
  if (output.empty()) return usageError(context, "no output file given");

  std::string locale = environmentLocale();
  // Set only when the environment names a locale; otherwise the option keeps the default of
  // DocumentOptions.
  if (!locale.empty()) options.locale = locale;
  model::Value doc = model::createDocument(options);
  // A new publication has no pictures yet, so the container is written with an empty asset store.
  writeFileAtomically(output, model::writeContainer(doc, model::AssetStore()));
  context.out << "Wrote " << output << "\n";
  return EXIT_OK;
}

const RegisterCommand REGISTER_NEW({"new",
                                    "new [--size ID] [--orientation portrait|landscape] "
                                    "[--pages N] [--facing] OUT.bdtp",
                                    "Write a new, empty publication with the default page setup, "
                                    "styles and swatches (paper by the locale unless --size).",
                                    &runNew});

}  // namespace
}  // namespace brisle::cli
