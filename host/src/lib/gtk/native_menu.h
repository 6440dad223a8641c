#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "lib/menu_description.h"

namespace brisle::host {

struct MenuHandlers {
  std::function<void(const std::string& id)> activated;
  std::function<void(MenuSpec::Predefined which)> editing;
};

// Builds a GTK menu bar from the description, with accelerators in `accels`.
// Throws MenuSpecError, before creating any widget, when an accelerator is
// not valid. `handlers` must outlive the menu bar.
GtkWidget* buildNativeMenu(const std::vector<MenuSpec>& menus, GtkAccelGroup* accels,
                           const MenuHandlers& handlers);

}  // namespace brisle::host
