// Each chapter of levels has its own backdrop, named by data/levels/backdrops.json; whatever is wrong
// with that table, the level still starts, on the graveyard, with one line in the log saying why.

#include <gtest/gtest.h>

#include <optional>

#include "level/backdrop.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "support/level_fixture.hpp"

namespace {

class BackdropTest : public testing_support::LevelFixture {
 protected:
  // Counts the lines naming the table's file, so a complaint repeated for the same table shows up
  // as 2 and fails the test.
  int lines_naming_table() {
    int n = 0;
    for (const auto& l : world->log().lines()) n += l.find("backdrops.json") != std::string::npos;
    return n;
  }
};

TEST_F(BackdropTest, TheShippedTableGivesEachChapterItsPicture) {
  struct Case {
    int level;
    const char* sprite;
  };
  // Both ends of each range of ten are tried, since a bound wrongly left out shows only there:
  // level 10 must still have the first picture and level 11 the second.
  for (Case c : {Case{1, "level/background.svg"}, Case{10, "level/background.svg"},
                 Case{11, "level/backdrop_sewer.svg"}, Case{20, "level/backdrop_sewer.svg"},
                 Case{21, "level/backdrop_factory.svg"}, Case{30, "level/backdrop_factory.svg"},
                 Case{31, "level/backdrop_city.svg"}, Case{40, "level/backdrop_city.svg"},
                 Case{41, "level/backdrop_lab.svg"}, Case{50, "level/backdrop_lab.svg"}}) {
    SCOPED_TRACE(c.level);
    auto found = zorbelin::BackdropFor(ZB_DATA_DIR, c.level);
    EXPECT_EQ(found.sprite, c.sprite);
    // The picture alone cannot prove the table was read: levels 1 to 10 expect the same sprite the
    // fallback gives, so only an empty problem tells the two apart.
    EXPECT_EQ(found.problem, "");
  }
}

TEST_F(BackdropTest, TheLevelSceneShowsTheTablesSpriteOrFallsBackToTheGraveyard) {
  struct Case {
    const char* what;
    std::optional<const char*> table;  // none: no table at all
    const char* sprite;
    bool logged;
  };
  // All cases play level 99. The row 90 to 99 covers it by its upper end, while 1 to 10 leaves it
  // out; a table that is sound but has no row for the level falls back without a log line.
  const Case cases[] = {
      {"a row covering the level", R"({"backdrops": [{"from": 90, "to": 99, "sprite": "level/water.svg"}]})",
       "level/water.svg", false},
      {"no row for the level", R"({"backdrops": [{"from": 1, "to": 10, "sprite": "level/water.svg"}]})",
       "level/background.svg", false},
      {"no table", std::nullopt, "level/background.svg", true},
      {"not JSON", R"({"backdrops": [ {"from": 90,)", "level/background.svg", true},
      {"no list", R"({"rows": []})", "level/background.svg", true},
      {"a row without its range", R"({"backdrops": [{"from": 90, "sprite": "level/water.svg"}]})",
       "level/background.svg", true},
      {"a sprite that is not there",
       R"({"backdrops": [{"from": 90, "to": 99, "sprite": "level/no_such_picture.svg"}]})",
       "level/background.svg", true},
      {"a sprite outside the art folder",
       R"({"backdrops": [{"from": 90, "to": 99, "sprite": "../levels/backdrops.json"}]})",
       "level/background.svg", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    use_test_level(testing_support::kRoom);
    // Clears the table left by the case before, or "no table" would read that one. Removing a file
    // that is not there is no error.
    std::filesystem::remove(dir.path() / "data/levels/backdrops.json");
    if (c.table) dir.write("data/levels/backdrops.json", *c.table);
    start_level(99);
    ASSERT_TRUE(gc().background);
    EXPECT_EQ(gc().background->sprite.path(), c.sprite);
    // The count is for this case alone: the last six cases each expect 1, not a running total, so
    // each start must bring a fresh log.
    EXPECT_EQ(lines_naming_table(), c.logged ? 1 : 0);
    // The level itself is there and playable whatever the backdrop.
    EXPECT_FALSE(zorbelin::GameController::isEndGame);
    EXPECT_EQ(gc().mode_gameplay, zorbelin::PLAY);
  }
}

}  // namespace
