/*
 * Exercises the registry that holds commands, tools, importers, item kinds and plugins, and the
 * actions that undo each registration. Registering returns an unregister action tied to that one
 * record, so the tests call these actions out of order and more than once to see what remains.
 * Commands are also run through an editor, and item kinds are followed into the page scene, where
 * they decide what is drawn. Item kinds are visible outside the registry that added them, so those
 * tests must remove what they register.
 */
#include "brisle/editor/extension_registry.h"

#include <gtest/gtest.h>

#include "brisle/editor/editor.h"
#include "brisle/model/json.h"
#include "brisle/render/page_scene.h"

namespace brisle::editor {
namespace {

// Wraps a plain callback in the record's signature, dropping the editor and the arguments. Without
// a callback the command still runs and does nothing, which suits tests that look only at
// registration.
CommandRecord command(std::string id, std::string label, std::function<void()> run = {}) {
  CommandRecord record;
  record.id = std::move(id);
  record.label = std::move(label);
  record.run = [run](Editor&, const Value&) {
    if (run) run();
  };
  return record;
}

// Joins id and label, as in "file.save=Save", so that one comparison covers order, identity and
// which record is current.
std::vector<std::string> commandIds(const ExtensionRegistry& registry) {
  std::vector<std::string> ids;
  for (const auto& entry : registry.commands().entries())
    ids.push_back(entry->id + "=" + entry->label);
  return ids;
}

TEST(ExtensionRegistry, ReplacingAnIdKeepsThePositionOfTheFirstRegistration) {
  ExtensionRegistry registry;
  registry.registerCommand(command("file.open", "Open"));
  registry.registerCommand(command("file.save", "Save"));
  // The same id again swaps the record in place: the new label shows, but the entry stays ahead of
  // "file.save" and the list does not grow.
  registry.registerCommand(command("file.open", "Open…"));
  EXPECT_EQ(commandIds(registry), (std::vector<std::string>{"file.open=Open…", "file.save=Save"}));
}

TEST(ExtensionRegistry, TheUnregisterActionOfAReplacedRecordLeavesItsReplacement) {
  ExtensionRegistry registry;
  Unregister first = registry.registerCommand(command("edit.undo", "Undo"));
  Unregister second = registry.registerCommand(command("edit.undo", "Undo again"));
  // The first record has already been replaced, so its action must find nothing of its own to
  // remove. Removing by id alone would take away "Undo again".
  first();
  ASSERT_NE(registry.command("edit.undo"), nullptr);
  EXPECT_EQ(registry.command("edit.undo")->label, "Undo again");
  second();
  EXPECT_EQ(registry.command("edit.undo"), nullptr);
}

TEST(ExtensionRegistry, EveryRegistrationAndUnregistrationNotifies) {
  ExtensionRegistry registry;
  int changes = 0;
  registry.setChangeListener([&] { ++changes; });
  Unregister remove = registry.registerTool({"select", "Select", "v", "default"});
  // Registering and removing make one notification each, which is the expected total of 2.
  remove();
  remove();  // already gone: no further notification
  EXPECT_EQ(changes, 2);
}

TEST(ExtensionRegistry, LoadingAPluginTwiceDisposesTheFirstInstanceBeforeActivatingAgain) {
  ExtensionRegistry registry;
  std::vector<std::string> events;
  int instance = 0;
  Plugin plugin{"brisle.import", "Import", [&](ExtensionRegistry& r) -> DisposeAction {
                  // Each activation takes its own number, and the dispose action copies it because
                  // the local is gone by the time that action runs.
                  int mine = ++instance;
                  events.push_back("activate " + std::to_string(mine));
                  Unregister unregister = r.registerCommand(command("import.x", "X"));
                  // The unregister action is copied into the dispose action for the same reason.
                  // The plugin itself is responsible for withdrawing the commands it added.
                  return [&events, mine, unregister] {
                    events.push_back("dispose " + std::to_string(mine));
                    unregister();
                  };
                }};
  registry.loadPlugin(plugin);
  registry.loadPlugin(plugin);
  // Disposal has to come between the two activations, so the old instance has withdrawn "import.x"
  // before the new one registers it.
  EXPECT_EQ(events, (std::vector<std::string>{"activate 1", "dispose 1", "activate 2"}));
  EXPECT_NE(registry.command("import.x"), nullptr);
  EXPECT_TRUE(registry.unloadPlugin("brisle.import"));
  EXPECT_EQ(registry.command("import.x"), nullptr);
  // The plugin is already unloaded, so the second attempt reports false.
  EXPECT_FALSE(registry.unloadPlugin("brisle.import"));
}

TEST(ExtensionRegistry, ExecuteRunsOnlyPresentAndEnabledCommands) {
  Editor editor(Services{});
  int runs = 0;
  CommandRecord disabled = command("edit.cut", "Cut", [&] { ++runs; });
  disabled.isEnabled = [](const Editor&) { return false; };
  editor.extensions().registerCommand(disabled);
  editor.extensions().registerCommand(command("edit.copy", "Copy", [&] { ++runs; }));
  // execute() returns false both for a command that is disabled and for an id that is not
  // registered, so callers cannot tell the two apart by the result.
  EXPECT_FALSE(editor.execute("edit.cut"));
  EXPECT_FALSE(editor.execute("edit.missing"));
  EXPECT_TRUE(editor.execute("edit.copy"));
  // Both commands raise the same counter, so 1 shows that the disabled one did not run.
  EXPECT_EQ(runs, 1);
}

TEST(ExtensionRegistry, ImportersAreFoundByLowerCasedExtensionOrMediaType) {
  ExtensionRegistry registry;
  DocumentImporterRecord publisher;
  publisher.id = "publisher";
  publisher.extensions = {"pub"};
  publisher.mimeTypes = {"application/x-mspublisher"};
  registry.registerDocumentImporter(publisher);
  ImporterRecord any;
  any.id = "any";
  // The star matches any extension, so "picture.png" reaches this importer. "notes.TXT" fits both
  // records, and the text importer, registered first, is the one returned.
  any.extensions = {"*"};
  ImporterRecord text;
  text.id = "text";
  text.extensions = {"txt"};
  registry.registerImporter(text);
  registry.registerImporter(any);

  ASSERT_NE(registry.documentImporterFor("FLYER.PUB", ""), nullptr);
  // The name has no extension here, so the media type alone makes the match.
  EXPECT_EQ(registry.documentImporterFor("flyer", "application/x-mspublisher")->id, "publisher");
  EXPECT_EQ(registry.documentImporterFor("letter.docx", ""), nullptr);
  // Only the last extension counts: "archive.pub.bdtp" is a bdtp file even though "pub" occurs in
  // its name.
  EXPECT_EQ(registry.documentImporterFor("archive.pub.bdtp", ""), nullptr);
  EXPECT_EQ(registry.importerFor("notes.TXT", "")->id, "text");
  EXPECT_EQ(registry.importerFor("picture.png", "")->id, "any");
}

TEST(ExtensionRegistry, ItemKindsAreSharedAndRemovedByTheirOwnAction) {
  ExtensionRegistry registry;
  Unregister remove = registry.registerItemKind({"qr-code", "QR code"});
  bool found = false;
  // itemKinds() takes no registry, so a kind registered through one is seen by all code that asks.
  for (const ItemKindRecord& kind : itemKinds())
    found = found || kind.id == "qr-code";
  EXPECT_TRUE(found);
  // Also needed for the other tests, since the shared list would otherwise still hold the kind.
  remove();
  for (const ItemKindRecord& kind : itemKinds())
    EXPECT_NE(kind.id, "qr-code");
}

// The kinds of the nodes drawn for the first item of page 1.
std::vector<std::string> firstItemNodes(const Value& doc) {
  std::vector<std::string> kinds;
  // Needs at least one node in the scene: at(0) throws on an empty one. The first node must also
  // be a group, as its children are read directly.
  const render::PageScene scene = render::buildPageScene(doc, nullptr, 0);
  for (const render::SceneNode& node : scene.nodes.at(0).group()->children)
    kinds.push_back(node.path() ? "path " + std::to_string(node.path()->path.size()) : "other");
  return kinds;
}

TEST(ExtensionRegistry, ItemKindsReachThePageScene) {
  Value doc = model::createDocument();
  doc = model::setIn(doc, {std::string("pages"), std::size_t{0}, std::string("items")},
                     model::parseJson(R"([{"id": "custom_q", "type": "custom", "kind": "test.qr",
                       "x": 10, "y": 10, "width": 40, "height": 40,
                       "fill": {"type": "solid", "color": {"space": "rgb", "r": 0, "g": 0, "b": 1}},
                       "stroke": {"color": null, "width": 0}}])"));
  // Unregistered: the box, five commands.
  const std::vector<std::string> box = {"path 5"};
  EXPECT_EQ(firstItemNodes(doc), box);

  ExtensionRegistry registry;
  ItemKindRecord kind{
      "test.qr", "QR code", [](const Value&) {
        render::Drawable square;
        square.path = {model::moveTo(0, 0), model::lineTo(4, 0), model::lineTo(4, 4),
                       model::closePath()};
        square.fill = model::parseJson(
            R"({"type": "solid", "color": {"space": "rgb", "r": 0, "g": 0, "b": 0}})");
        // One move, two lines and a close make four commands. Returning the square twice shows
        // that each drawable becomes its own node, hence "path 4" two times.
        return std::vector<render::Drawable>{square, square};
      }};
  Unregister first = registry.registerItemKind(kind);
  EXPECT_EQ(firstItemNodes(doc), (std::vector<std::string>{"path 4", "path 4"}));

  // A replacement stays when the first registration is undone.
  kind.toDrawables = [](const Value&) { return std::vector<render::Drawable>{}; };
  Unregister second = registry.registerItemKind(kind);
  first();
  // An empty list of drawables draws nothing at all, which differs from an unregistered kind with
  // its fallback box. The scene is read directly because firstItemNodes() needs a node.
  EXPECT_TRUE(render::buildPageScene(doc, nullptr, 0).nodes.empty());
  // Undoing the replacement does not bring the first record back; the kind is unregistered again
  // and the box returns.
  second();
  EXPECT_EQ(firstItemNodes(doc), box);
}

}  // namespace
}  // namespace brisle::editor
