// A new player's first run through the game, end to end: the shipped journey script starts from the home
// screen of an empty store (no --level, no keys) and gets everywhere by clicks on the real buttons.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"

using testing_support::quote;
using testing_support::run_zorbelin;
using testing_support::TempDir;

namespace {

TEST(NewPlayer, FromTheHomeScreenThroughSixLevelsToTheMenusShop) {
  TempDir dir;
  auto script = std::filesystem::path(ZB_DATA_DIR) / "solutions" / "New player.txt";
  auto r = run_zorbelin("--headless --report - --prefs " + quote((dir.path() / "fresh.db").string()) +
                            " --script " + quote(script.string()),
                        dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);

  std::vector<std::string> scenes;
  int pauses = 0;
  for (const auto& e : j["events"]) {
    if (e["type"] == "scene") scenes.push_back(e["name"]);
    if (e["type"] == "panel" && e["name"] == "pn_pause" && e["shown"] == true) ++pauses;
  }
  // Home, levels 1 and 2, level 2 replayed from the pause panel, 3 to 6, and back to the menu.
  const std::vector<std::string> expected{"Level", "Game", "Game", "Game", "Game",
                                          "Game",  "Game", "Game", "Level"};
  EXPECT_EQ(scenes, expected);
  EXPECT_EQ(pauses, 1);

  const auto& prefs = j["prefs"];
  EXPECT_EQ(prefs["level_unlock"], 7);
  EXPECT_EQ(prefs["showRate"], 2) << "the rate prompt came after level 6, and Later keeps it for later";
  for (const char* item : {"Level Damage", "Level Ricochetes", "Level Tracer", "Level Length"})
    EXPECT_EQ(prefs[item], 1) << item << ": bought in level 5's shop tutorial";
  EXPECT_EQ(prefs["Level Patrons"], 1) << "bought in the menu's shop";
  EXPECT_EQ(prefs["tutorial5"], 5);

  // Back on the level select the stars of what was played show.
  const auto& menu = j["menu"];
  EXPECT_EQ(menu["header"], "SPRING (7/90)");
  ASSERT_EQ(menu["levels"].size(), 90u);
  for (int level = 1; level <= 5; ++level) {
    SCOPED_TRACE(level);
    EXPECT_EQ(menu["levels"][level - 1]["state"], "completed");
    EXPECT_EQ(menu["levels"][level - 1]["stars"], 3) << "the first visits complete both missions";
  }
  EXPECT_EQ(menu["levels"][5]["state"], "completed");
  EXPECT_EQ(menu["levels"][6]["state"], "current");
  EXPECT_EQ(menu["levels"][7]["state"], "locked");
}

}  // namespace
