// brisle-cli info: what a publication file holds, as a user would ask.

#include <ostream>

#include "brisle/model/container.h"
#include "command_registry.h"
#include "file_io.h"

namespace brisle::cli {
namespace {

// A group counts as one item and its children are added by recursion, so a group of two pictures
// counts as three. Children are looked up for groups alone.
std::size_t countItems(const model::Value& items) {
  std::size_t count = 0;
  for (const auto& item : items.elements()) {
    ++count;
    if (item["type"].asStringView() == "group") count += countItems(item["children"]);
  }
  return count;
}

int runInfo(CommandContext& context) {
  // The command has no options: exactly one argument is accepted, and it is taken as the path.
  if (context.args.size() != 1) {
    context.err << "Usage: brisle-cli info FILE.bdtp\n";
    return EXIT_USAGE;
  }
  const std::string& path = context.args[0];
  model::Bytes bytes = readFileBytes(path);
  // Declared outside the try block because the summary below still reads the document, the assets
  // and the warnings.
  model::LoadResult loaded;
  try {
    loaded = model::readContainer(bytes);
  } catch (const model::DocumentError& error) {
    context.err << error.what() << "\n";
    return EXIT_FAILURE_STATUS;
  }
  const model::Value& doc = loaded.doc;
  std::size_t items = 0;
  // Walks the pages alone, so items on master pages are not part of the total.
  for (const auto& page : doc["pages"].elements())
    items += countItems(page["items"]);
  // Sums the sizes of the data held in the asset store, whereas the number of assets printed below
  // is taken from the document's own list.
  std::size_t assetBytes = 0;
  for (const auto& id : loaded.assets.ids())
    assetBytes += loaded.assets.get(id)->size();

  auto& out = context.out;
  out << "File: " << path << "\n";
  out << "Title: " << doc["meta"]["title"].asString() << "\n";
  // Width and height are printed as stored, in points; the note on facing pages appears only when
  // the setting is true.
  out << "Page size: " << doc["setup"]["width"].asNumber() << " x "
      << doc["setup"]["height"].asNumber() << " pt"
      << (doc["setup"]["facingPages"].isTrue() ? ", facing pages" : "") << "\n";
  out << "Pages: " << doc["pages"].size() << "\n";
  out << "Masters: " << doc["masters"].size() << "\n";
  out << "Items on pages: " << items << "\n";
  out << "Stories: " << doc["stories"].size() << "\n";
  out << "Paragraph styles: " << doc["paragraphStyles"].size() << "\n";
  out << "Character styles: " << doc["characterStyles"].size() << "\n";
  out << "Swatches: " << doc["swatches"].size() << "\n";
  out << "Assets: " << doc["assets"].size() << " (" << assetBytes << " bytes)\n";
  // Warnings do not change the exit status: a publication that opened with some is still
  // summarised, with each warning on an indented line of its own.
  out << "Warnings: " << loaded.warnings.size() << "\n";
  for (const auto& warning : loaded.warnings)
    out << "  " << warning << "\n";
  return EXIT_OK;
}

const RegisterCommand REGISTER_INFO({"info", "info FILE.bdtp",
                                     "Print a summary of a publication: pages, stories, assets "
                                     "and the warnings of opening it.",
                                     &runInfo});

}  // namespace
}  // namespace brisle::cli
