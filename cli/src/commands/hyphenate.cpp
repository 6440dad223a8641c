// brisle-cli hyphenate --lang TAG WORD...
//
// Prints every word with the hyphenation points the typesetter would accept
// marked by "-", one word per line, so that a user can see why a word broke
// and every pattern set can be checked from outside.

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "brisle/model/unicode/utf.h"
#include "brisle/typeset/hyphenation/hyphenation.h"
#include "brisle/typeset/hyphenation/hyphenation_loader.h"
#include "command_registry.h"

namespace brisle::cli {
namespace {

namespace unicode = model::unicode;

int usage(CommandContext& context) {
  context.err << "usage: brisle-cli hyphenate --lang TAG [--patterns DIR] WORD...\n";
  return EXIT_USAGE;
}

// Checks the language first, then loads its patterns, then marks the words. Words are printed in
// the order given, and nothing reaches the output unless the patterns are there.
int runHyphenate(CommandContext& context) {
  std::string tag;
  std::string patternDirectory;
  std::vector<std::string> words;
  for (std::size_t i = 0; i < context.args.size(); ++i) {
    const std::string& arg = context.args[i];
    // An option in last place has no value, fails this test and falls through to the usage message
    // below. If an option is repeated, the last value counts.
    if ((arg == "--lang" || arg == "--patterns") && i + 1 < context.args.size()) {
      (arg == "--lang" ? tag : patternDirectory) = context.args[++i];
    } else if (arg.rfind("--", 0) == 0) {
      return usage(context);
    } else {
      words.push_back(arg);
    }
  }
  if (tag.empty() || words.empty()) return usage(context);

  // The key serves only as a test that the language is known; the calls below take the tag itself.
  const auto key = typeset::hyphenationKey(tag);
  if (!key) {
    context.err << "brisle-cli: no hyphenation patterns for the language \"" << tag << "\"\n";
    return EXIT_FAILURE_STATUS;
  }
  // The loader must be replaced before loadHyphenation runs, or the patterns would not come from
  // the given directory.
  if (!patternDirectory.empty()) {
    typeset::setHyphenationLoader(
        std::make_shared<typeset::DirectoryHyphenationLoader>(patternDirectory));
  }
  std::string failure;
  typeset::loadHyphenation(
      {tag}, [&failure](const typeset::HyphenationLoadResult& result) { failure = result.error; });
  // Both tests are needed: loading may report an error, or report none and still leave the
  // language without patterns, which gets the general message.
  if (!failure.empty() || !typeset::hasHyphenation(tag)) {
    context.err << "brisle-cli: " << (failure.empty() ? "patterns not loaded" : failure) << "\n";
    return EXIT_FAILURE_STATUS;
  }

  for (const std::string& word : words) {
    const std::u16string text = unicode::utf8ToUtf16(word);
    const auto points = typeset::hyphenationPoints(text, 0, text.size(), tag);
    std::u16string marked;
    std::size_t copied = 0;
    // Each point is an offset into the UTF-16 text, and the points must ascend, since point -
    // copied is unsigned. For "typeset" with a point at 4, the loop appends "type" and a hyphen,
    // and the rest, "set", follows after it.
    for (std::size_t point : points) {
      marked.append(text, copied, point - copied);
      marked.push_back(u'-');
      copied = point;
    }
    marked.append(text, copied);
    context.out << unicode::utf16ToUtf8(marked) << "\n";
  }
  return EXIT_OK;
}

const RegisterCommand REGISTER_HYPHENATE(
    {"hyphenate", "hyphenate --lang TAG [--patterns DIR] WORD...",
     "Print each word with the points where it may be hyphenated marked by \"-\".", &runHyphenate});

}  // namespace
}  // namespace brisle::cli
