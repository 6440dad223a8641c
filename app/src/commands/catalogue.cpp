#include "catalogue_support.h"

namespace brisle::editor {

void registerCatalogue(Editor& editor, std::shared_ptr<CommandHost> host, ApplicationState* app) {
  const catalogue::Context context{editor, std::move(host), app};
  // Core commands. Key matching follows this order, so the text formats
  // come before the view commands that share their shortcuts.
  catalogue::registerEditCommands(context);
  catalogue::registerTextFormatCommands(context);
  catalogue::registerInsertTextCommands(context);
  catalogue::registerArrangeCommands(context);
  catalogue::registerPageCommands(context);
  catalogue::registerViewCommands(context);
  catalogue::registerToolCommands(context);
  catalogue::registerSpellingCommands(context);
  // Application commands; page.add and page.delete replace the core
  // records in place.
  catalogue::registerFileCommands(context);
  catalogue::registerClipboardAndDialogCommands(context);
  catalogue::registerObjectCommands(context);
  catalogue::registerInsertItemCommands(context);
  catalogue::registerApplicationPageCommands(context);
  catalogue::registerApplicationViewCommands(context);
}

}  // namespace brisle::editor
