/*
 * Turns a MenuSpec tree into a GTK menu bar and routes clicks back to the host. buildNativeMenu
 * first resolves each accelerator in the tree, then builds the widgets by recursion between
 * buildItem and buildMenu. Clickable items carry their id or predefined action as object data,
 * which the activation callbacks read and pass on to the shared MenuHandlers, held by pointer.
 */
#include "lib/gtk/native_menu.h"

namespace brisle::host {

namespace {

struct ResolvedAccelerator {
  guint key = 0;
  GdkModifierType modifiers = GdkModifierType(0);
};

// Parses the text and looks the key name up in GDK, which answers GDK_KEY_VoidSymbol for a name it
// does not know. “Ctrl+Shift+S” gives the key for “s” with GDK_CONTROL_MASK | GDK_SHIFT_MASK.
ResolvedAccelerator resolve(const std::string& text) {
  Accelerator accelerator = parseAccelerator(text);
  guint key = gdk_keyval_from_name(accelerator.keyName.c_str());
  if (key == 0 || key == GDK_KEY_VoidSymbol) {
    throw MenuSpecError("invalid accelerator “" + text + "”: unknown key “" + accelerator.keyName +
                        "”");
  }
  int modifiers = 0;
  if (accelerator.control) modifiers |= GDK_CONTROL_MASK;
  if (accelerator.alt) modifiers |= GDK_MOD1_MASK;
  if (accelerator.shift) modifiers |= GDK_SHIFT_MASK;
  if (accelerator.super) modifiers |= GDK_SUPER_MASK;
  return {key, GdkModifierType(modifiers)};
}

// Resolves each accelerator just for the exception and discards the result; submenus are walked
// through their items.
void checkAll(const std::vector<MenuSpec>& menus) {
  for (const MenuSpec& menuSpec : menus) {
    if (menuSpec.accelerator) resolve(*menuSpec.accelerator);
    checkAll(menuSpec.items);
  }
}

void addAccelerator(GtkWidget* item, GtkAccelGroup* accels,
                    const std::optional<std::string>& text) {
  if (!text) return;
  ResolvedAccelerator accelerator = resolve(*text);
  gtk_widget_add_accelerator(item, "activate", accels, accelerator.key, accelerator.modifiers,
                             GTK_ACCEL_VISIBLE);
}

void onItemActivated(GtkMenuItem* item, gpointer data) {
  const auto* handlers = static_cast<const MenuHandlers*>(data);
  const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "brisle-id"));
  if (id && handlers->activated) handlers->activated(id);
}

void onEditingActivated(GtkMenuItem* item, gpointer data) {
  const auto* handlers = static_cast<const MenuHandlers*>(data);
  // An enumerator with value 0 is stored as a null pointer, which reads back as 0.
  auto which =
      MenuSpec::Predefined(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), "brisle-which")));
  if (handlers->editing) handlers->editing(which);
}

// Declared ahead because buildMenu and buildItem call each other for nested submenus.
GtkWidget* buildItem(const MenuSpec& menuSpec, GtkAccelGroup* accels, const MenuHandlers& handlers);

GtkWidget* buildMenu(const std::vector<MenuSpec>& items, GtkAccelGroup* accels,
                     const MenuHandlers& handlers) {
  GtkWidget* menu = gtk_menu_new();
  gtk_menu_set_accel_group(GTK_MENU(menu), accels);
  for (const MenuSpec& menuSpec : items) {
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), buildItem(menuSpec, accels, handlers));
  }
  return menu;
}

GtkWidget* buildItem(const MenuSpec& menuSpec, GtkAccelGroup* accels,
                     const MenuHandlers& handlers) {
  GtkWidget* item = nullptr;
  switch (menuSpec.type) {
    case MenuSpec::Type::Separator:
      return gtk_separator_menu_item_new();
    case MenuSpec::Type::Predefined: {
      PredefinedItem standard = predefinedItem(menuSpec.which);
      item = gtk_menu_item_new_with_label(standard.label);
      g_object_set_data(G_OBJECT(item), "brisle-which", GINT_TO_POINTER(int(menuSpec.which)));
      // checkAll does not see this accelerator, so the text in predefinedItem has to resolve.
      addAccelerator(item, accels, std::string(standard.accelerator));
      g_signal_connect(item, "activate", G_CALLBACK(onEditingActivated),
                       const_cast<MenuHandlers*>(&handlers));
      // Returns before the shared tail: a predefined item reports its action through
      // onEditingActivated and needs no id.
      return item;
    }
    case MenuSpec::Type::Submenu:
      item = gtk_menu_item_new_with_label(menuSpec.label.c_str());
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), buildMenu(menuSpec.items, accels, handlers));
      break;
    case MenuSpec::Type::Check:
      item = gtk_check_menu_item_new_with_label(menuSpec.label.c_str());
      // Set before the signal is connected below, because changing the state emits “activate” and
      // would report a click nobody made.
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), menuSpec.checked);
      break;
    case MenuSpec::Type::Item:
      item = gtk_menu_item_new_with_label(menuSpec.label.c_str());
      break;
  }
  if (menuSpec.type != MenuSpec::Type::Submenu) {
    // The item owns a copy of the id, freed along with it, so menuSpec may go away after the
    // build.
    g_object_set_data_full(G_OBJECT(item), "brisle-id", g_strdup(menuSpec.id.c_str()), g_free);
    addAccelerator(item, accels, menuSpec.accelerator);
    g_signal_connect(item, "activate", G_CALLBACK(onItemActivated),
                     const_cast<MenuHandlers*>(&handlers));
  }
  gtk_widget_set_sensitive(item, menuSpec.enabled);
  return item;
}

}  // namespace

GtkWidget* buildNativeMenu(const std::vector<MenuSpec>& menus, GtkAccelGroup* accels,
                           const MenuHandlers& handlers) {
  checkAll(menus);
  GtkWidget* bar = gtk_menu_bar_new();
  for (const MenuSpec& menuSpec : menus) {
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), buildItem(menuSpec, accels, handlers));
  }
  return bar;
}

}  // namespace brisle::host
