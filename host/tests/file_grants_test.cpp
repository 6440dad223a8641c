/*
 * Checks that paths are compared by a purely lexical normal form, and that file grants are keyed
 * on it. A grant covers one exact file however its path is spelled, and a path without a normal
 * form can be neither granted nor matched.
 */
#include "files/file_grants.h"

#include <gtest/gtest.h>

namespace brisle::host {
namespace {

TEST(NormalForm, WalksComponentsLexically) {
  struct Case {
    const char* path;
    // Empty for relative paths and for those whose .. climbs above the root: "/a/../.." drops a
    // and then has nothing left to drop.
    std::optional<std::string> normal;
  } cases[] = {
      {"/home/u/docs/a.bdtp", "/home/u/docs/a.bdtp"},
      {"/home/u/docs/../docs/a.bdtp", "/home/u/docs/a.bdtp"},
      {"/home/u/docs/./a.bdtp", "/home/u/docs/a.bdtp"},
      {"/home/u//a.bdtp", "/home/u/a.bdtp"},
      {"/home/u/a.bdtp/", "/home/u/a.bdtp"},
      {"/", "/"},
      {"/a/..", "/"},
      {"/..", std::nullopt},
      {"/a/../..", std::nullopt},
      {"/a/../../etc/passwd", std::nullopt},
      {"a.bdtp", std::nullopt},
      {"./a.bdtp", std::nullopt},
      {"", std::nullopt},
      {"~/a.bdtp", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(normalForm(c.path), c.normal) << c.path;
}

TEST(NormalForm, ParentOfTheNormalForm) {
  EXPECT_EQ(normalParent("/tmp/brisle-dtp/x.pdf"), "/tmp/brisle-dtp");
  EXPECT_EQ(normalParent("/tmp/brisle-dtp/sub/../x.pdf"), "/tmp/brisle-dtp");
  EXPECT_EQ(normalParent("/x.pdf"), "/");
  // The root has no parent, and a relative path has no normal form to take one from.
  EXPECT_EQ(normalParent("/"), std::nullopt);
  EXPECT_EQ(normalParent("x.pdf"), std::nullopt);
}

TEST(FileGrants, SpellingsOfOnePathShareTheGrant) {
  FileGrants grants;
  grants.grant("/home/u/docs/../docs/a.bdtp");
  EXPECT_TRUE(grants.isGranted("/home/u/docs/a.bdtp"));
  EXPECT_TRUE(grants.isGranted("/home/u/docs/./a.bdtp"));
  EXPECT_TRUE(grants.isGranted("/home/u//docs/a.bdtp"));
  EXPECT_FALSE(grants.isGranted("/home/u/docs/b.bdtp"));
  EXPECT_FALSE(grants.isGranted("/home/u/docs"));
  // The .. drops a.bdtp, so this names b.bdtp, which was not granted although the text begins with
  // the granted path.
  EXPECT_FALSE(grants.isGranted("/home/u/docs/a.bdtp/../b.bdtp"));
}

TEST(FileGrants, PathsWithoutNormalFormAreNeverGranted) {
  FileGrants grants;
  grants.grant("a.bdtp");
  grants.grant("/..");
  EXPECT_FALSE(grants.isGranted("a.bdtp"));
  EXPECT_FALSE(grants.isGranted("/.."));
  EXPECT_FALSE(grants.isGranted("/"));
}

}  // namespace
}  // namespace brisle::host
