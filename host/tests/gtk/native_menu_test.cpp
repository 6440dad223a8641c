/*
 * Builds real GTK menu bars from menu descriptions and checks what the user would meet: item
 * activation, accelerators, check marks and greyed-out items. Ordinary items report their id
 * through one handler and predefined editing items report their enum value through another. The
 * fixture records both, and tests find widgets by walking the menu by label. Without a display the
 * tests are skipped.
 */
#include "lib/gtk/native_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>

namespace brisle::host {
namespace {

class NativeMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    accels = gtk_accel_group_new();
    gtk_window_add_accel_group(GTK_WINDOW(window), accels);
    // The handlers capture this and append to the two vectors, so a test can compare what was
    // delivered and in which order.
    handlers.activated = [this](const std::string& id) { activated.push_back(id); };
    handlers.editing = [this](MenuSpec::Predefined which) { editing.push_back(which); };
  }
  // This also runs after SetUp has skipped, when neither object was created, hence the null
  // checks.
  void TearDown() override {
    if (window) gtk_widget_destroy(window);
    if (accels) g_object_unref(accels);
  }

  // Finds a direct child by its exact label, or returns null. The widget still belongs to its
  // container; g_list_free releases just the list.
  static GtkWidget* child(GtkWidget* shell, const char* label) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
    GtkWidget* found = nullptr;
    for (GList* entry = children; entry && !found; entry = entry->next) {
      const char* text = GTK_IS_MENU_ITEM(entry->data)
                             ? gtk_menu_item_get_label(GTK_MENU_ITEM(entry->data))
                             : nullptr;
      if (text && std::strcmp(text, label) == 0) found = GTK_WIDGET(entry->data);
    }
    g_list_free(children);
    return found;
  }

  // Looks one level deep: the top menu by label, then the entry in its submenu. A missing top menu
  // gives null, so callers can assert on the result.
  GtkWidget* item(GtkWidget* bar, const char* menu, const char* label) {
    GtkWidget* top = child(bar, menu);
    return top ? child(gtk_menu_item_get_submenu(GTK_MENU_ITEM(top)), label) : nullptr;
  }

  GtkWidget* window = nullptr;
  GtkAccelGroup* accels = nullptr;
  MenuHandlers handlers;
  std::vector<std::string> activated;
  std::vector<MenuSpec::Predefined> editing;
};

TEST_F(NativeMenuTest, DefaultMenuDeliversItemIds) {
  GtkWidget* bar = buildNativeMenu(defaultMenu(), accels, handlers);
  gtk_container_add(GTK_CONTAINER(window), bar);
  gtk_widget_show_all(window);

  GtkWidget* open = item(bar, "File", "Open…");
  ASSERT_NE(open, nullptr);
  gtk_menu_item_activate(GTK_MENU_ITEM(open));
  EXPECT_EQ(activated, std::vector<std::string>{"file.open"});

  // The accelerator reaches the same item.
  EXPECT_TRUE(gtk_accel_groups_activate(G_OBJECT(window), GDK_KEY_s,
                                        GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK)));
  // Ctrl+Shift+S arrives as the id of Save As, through the same handler as a click.
  EXPECT_EQ(activated.back(), "file.saveAs");

  GtkWidget* cut = item(bar, "Edit", "Cut");
  ASSERT_NE(cut, nullptr);
  gtk_menu_item_activate(GTK_MENU_ITEM(cut));
  // Cut is a predefined item without an id, so it shows up in editing.
  EXPECT_EQ(editing, std::vector<MenuSpec::Predefined>{MenuSpec::Predefined::Cut});
}

TEST_F(NativeMenuTest, ChecksAndDisabledItemsShowTheirState) {
  auto menus = parseMenuSpecs(nlohmann::json::parse(R"([{"type": "submenu", "label": "View",
    "items": [{"type": "check", "id": "view.grid", "label": "Grid", "checked": true},
              {"type": "item", "id": "view.zoom", "label": "Zoom", "enabled": false}]}])"));
  GtkWidget* bar = buildNativeMenu(menus, accels, handlers);
  gtk_container_add(GTK_CONTAINER(window), bar);
  GtkWidget* grid = item(bar, "View", "Grid");
  // Checks for null before the type, so a missing item fails here and not in the GTK call below.
  ASSERT_TRUE(grid && GTK_IS_CHECK_MENU_ITEM(grid));
  EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(grid)));
  EXPECT_FALSE(gtk_widget_get_sensitive(item(bar, "View", "Zoom")));
}

TEST_F(NativeMenuTest, BadAcceleratorBuildsNothing) {
  // Parsing accepts any accelerator text; the unknown key is refused when the menu is built.
  auto menus = parseMenuSpecs(nlohmann::json::parse(R"([{"type": "submenu", "label": "A",
    "items": [{"type": "item", "id": "a", "label": "A", "accelerator": "Ctrl+Nope"}]}])"));
  EXPECT_THROW(buildNativeMenu(menus, accels, handlers), MenuSpecError);
}

}  // namespace
}  // namespace brisle::host
