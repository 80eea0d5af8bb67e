// The designer's tools, run as CI and designers run them: the level checker over a data folder of
// faulty levels, and the aim search on a real level.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"

using nlohmann::json;
using testing_support::quote;
using testing_support::RunResult;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

RunResult run_tool(const std::string& tool, const std::string& args, const fs::path& scratch) {
  return testing_support::run_program(tool, args, scratch);
}

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A data folder of the test's own: the game's scenes, templates and art, and levels and solutions
// written by the test.
struct DataFolder {
  TempDir dir;
  fs::path root = dir.path() / "data";
  DataFolder() {
    fs::create_directories(root / "levels");
    fs::create_directories(root / "solutions");
    for (const char* sub : {"scenes", "templates", "art", "sounds", "fonts", "ads"})
      fs::create_directory_symlink(fs::path(ZB_DATA_DIR) / sub, root / sub);
  }
  void level(int n, const std::string& text) {
    dir.write("data/levels/Level " + std::to_string(n) + ".json", text);
  }
  void solution(const std::string& name, const std::string& text) {
    dir.write("data/solutions/" + name, text);
  }
};

// Level 2 of the game, renumbered as level n (its mission checker too), with `change` applied.
std::string level_2_as(int n, const std::function<void(json&)>& change = {}) {
  json j = json::parse(read(fs::path(ZB_DATA_DIR) / "levels" / "Level 2.json"));
  j["name"] = "Level " + std::to_string(n);
  j["components"] = json::array({json{{"type", "Mission_" + std::to_string(n)}}});
  if (change) change(j);
  return j.dump(2);
}

json at(const std::string& templ, double x, double y) {
  return json{{"template", templ}, {"position", {x, y}}};
}

TEST(LevelCheck, NamesTheLevelAndTheFaultOfEachBrokenLevelAndPassesTheSoundOne) {
  DataFolder data;
  const std::string win = read(fs::path(ZB_DATA_DIR) / "solutions" / "Level 2.txt");
  const std::string missions = read(fs::path(ZB_DATA_DIR) / "solutions" / "Level 2 missions.txt");
  struct Case {
    int level;
    std::function<void(json&)> change;  // to level 2's layout; null: the file is broken
    std::string expected;               // in the checker's message about that level
    std::string script = "";            // the win solution, when not level 2's
  };
  const std::vector<Case> cases = {
      {3, nullptr, "Level 3.json"},
      {5, [](json& j) { j["children"].push_back(at("shooter/shooter", -3, -2.6)); }, "2 shooters"},
      {6, [](json& j) { j["children"].push_back(at("level/tnt", 0.2, -2.8)); }, "overlap by"},
      {7, [](json& j) { j["components"][0]["type"] = "Mission_2"; }, "carries Mission_2, not Mission_7"},
      {8, [](json& j) { j["children"].push_back(at("level/remote_charge", -2, 2)); },
       "1 remote charge(s) but 0"},
      {10, [](json&) {}, "\"Level 10.txt\" ends with result \"none\"", "at 0.5 down -4 -4\nat 0.6 up\n"},
      {11,
       [](json& j) {
         for (auto& c : j["children"])
           if (c.value("template", "") == "level/target") c["template"] = "level/plank";
       },
       "no zombie tagged \"Zombie_1\""},
      {12, [](json& j) { j["children"].push_back(at("level/loose_box", 9.6, -2.5)); },
       "loose_box reaches out of sight"},
      {13,
       [](json& j) {
         auto& c = j["children"];
         c.erase(std::remove_if(c.begin(), c.end(),
                                [](const json& o) { return o.value("template", "") == "level/ground"; }),
                 c.end());
       },
       "2 zombie(s) lost"},
  };
  data.level(2, level_2_as(2));
  data.solution("Level 2.txt", win);
  data.solution("Level 2 missions.txt", missions);
  for (const Case& c : cases) {
    data.level(c.level, c.change ? level_2_as(c.level, c.change) : "{ \"name\": \"Level\", \"children\": [ ");
    std::string script = c.script.empty() ? win : c.script + "at 30 end\n";
    data.solution("Level " + std::to_string(c.level) + ".txt", script);
  }
  auto r = run_tool(LEVEL_CHECK_BIN, "--data " + quote(data.root.string()), data.dir.path());
  EXPECT_EQ(r.status, 1) << r.err;
  for (const Case& c : cases) {
    const std::string prefix = "level_check: Level " + std::to_string(c.level) + ": ";
    bool found = false;
    for (std::size_t at = r.err.find(prefix); at != std::string::npos; at = r.err.find(prefix, at + 1))
      found |= r.err.substr(at, r.err.find('\n', at) - at).find(c.expected) != std::string::npos;
    EXPECT_TRUE(found) << "level " << c.level << ": expected \"" << c.expected << "\" in\n" << r.err;
  }
  EXPECT_EQ(r.err.find("Level 2: "), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("| 2 | 2 zombie_1 | 1 tnt | 420 | 1 grenade | 1 ✓ 2 ✓ |"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("| 10 |"), std::string::npos) << "every level file has its row:\n" << r.out;
}

TEST(LevelCheck, AMissionLeftOpenFailsAndWriteDocsWritesTheTable) {
  DataFolder data;
  data.level(2, level_2_as(2));
  data.solution("Level 2.txt", read(fs::path(ZB_DATA_DIR) / "solutions" / "Level 2.txt"));
  // Only a bullet into the ground: mission 1 (a blast death) stays open.
  data.solution("Level 2 mission 1.txt", "set tutorial2 1\nat 0.5 down -4 -4\nat 0.6 up\nat 3 end\n");
  // Mission 2 as shipped, but taking two Tesla steps (1,800 + 7,000 coins) as bought on the first
  // level that pays anything: the balance cannot afford them.
  data.solution(
      "Level 2 mission 2.txt",
      "set \"Level Tesla\" 2\n" + read(fs::path(ZB_DATA_DIR) / "solutions" / "Level 2 missions.txt"));
  // A docs folder that does not exist yet is made.
  const fs::path docs = data.dir.path() / "out" / "docs";
  auto r = run_tool(LEVEL_CHECK_BIN,
                    "--write-docs --docs " + quote(docs.string()) + " --data " + quote(data.root.string()),
                    data.dir.path());
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(
      r.err.find("Level 2: \"Level 2 mission 1.txt\" leaves mission 1 (\"1 deaths with grenades\") open"),
      std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("Level 2: its mission scripts take Tesla 2 as bought (8,800 coins with the earlier "
                       "levels' upgrades), but the levels before it pay only 0"),
            std::string::npos)
      << r.err;
  // The level pays its win (300), its two kills (30) and the one mission that was proven (100).
  EXPECT_NE(r.out.find("| 1 ✗ 2 ✓ | 430 | Tesla 2 (8,800 of 0) |"), std::string::npos) << r.out;
  const std::string md = read(docs / "levels.md");
  EXPECT_NE(md.find("| 1 ✗ 2 ✓ | 430 |"), std::string::npos) << md;
  EXPECT_NE(md.find("Coins: the shipped solutions earn 430 over 1 level"), std::string::npos) << md;
}

TEST(LevelCheck, DocsThatCannotBeWrittenFailTheRun) {
  DataFolder data;
  data.level(2, level_2_as(2));
  for (const char* file : {"Level 2.txt", "Level 2 missions.txt"})
    data.solution(file, read(fs::path(ZB_DATA_DIR) / "solutions" / file));
  const fs::path not_a_folder = data.dir.path() / "docs";
  std::ofstream(not_a_folder) << "a file where the docs folder should be\n";
  auto r =
      run_tool(LEVEL_CHECK_BIN,
               "--write-docs --docs " + quote(not_a_folder.string()) + " --data " + quote(data.root.string()),
               data.dir.path());
  EXPECT_EQ(r.status, 1) << "every level holds, but the table was not written";
  EXPECT_NE(r.err.find("0 problems"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("level_check: cannot write"), std::string::npos) << r.err;
}

TEST(AimSearch, FindsAThrowThatWinsAndSaysWhenNoneDoes) {
  TempDir dir;
  const fs::path out = dir.path() / "found.txt";
  auto r = run_tool(
      AIM_SEARCH_BIN,
      "--level 2 --weapon grenade --angles 30:44:2 --powers 0.4:0.5:0.05 --out " + quote(out.string()),
      dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("gives a win"), std::string::npos) << r.err;
  const std::string script = read(out);
  EXPECT_NE(script.find("click /Canvas/item/grenade"), std::string::npos) << script;
  // The script found wins when replayed as the checker replays a win solution.
  auto replay =
      testing_support::run_zorbelin("--headless --level 2 --script " + quote(out.string()) +
                                        " --report - --prefs " + quote((dir.path() / "p.db").string()) +
                                        " --set tutorial2=1 --set mission_1_2=1 --set mission_2_2=1",
                                    dir.path());
  ASSERT_EQ(replay.status, 0) << replay.err;
  EXPECT_EQ(json::parse(replay.out)["result"], "win") << script;

  // Straight down into the ground: nothing to find.
  auto none = run_tool(AIM_SEARCH_BIN, "--level 2 --weapon bullet --angles -95:-85:5", dir.path());
  EXPECT_EQ(none.status, 1) << none.err;
  EXPECT_NE(none.err.find("none of 3 drags gives a win"), std::string::npos) << none.err;

  for (const char* bad : {"--level 2 --angles 10:x:1", "--level 2 --weapon bullet --powers 0:1:0.1",
                          "--level 99 --weapon bullet"}) {
    auto b = run_tool(AIM_SEARCH_BIN, bad, dir.path());
    EXPECT_EQ(b.status, 2) << bad << "\n" << b.err;
    EXPECT_NE(b.err.find("aim_search: "), std::string::npos) << bad;
  }
}

}  // namespace
