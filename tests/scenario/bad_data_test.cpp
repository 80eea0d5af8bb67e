// Broken data in a copy of the data folder, played through the real binary: a value the game cannot
// use stops it with one message that names the copy's file and the JSON path (status 2); a sprite it
// cannot use leaves one line in the log and the level plays on. Nothing aborts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "support/nested_json.hpp"
#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"

using testing_support::quote;
using testing_support::run_zorbelin;
using testing_support::RunResult;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct BadData : ::testing::Test {
  TempDir dir;
  fs::path data = dir.path() / "data";
  fs::path level_1 = data / "levels" / "Level 1.json";

  void SetUp() override { fs::copy(ZB_DATA_DIR, data, fs::copy_options::recursive); }

  // `file` with one text replaced; the text must be there.
  void replace_in(const fs::path& file, const std::string& from, const std::string& to) {
    std::string text = read(file);
    auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(file, std::ios::binary) << text;
  }
  RunResult play_level_1() {
    return run_zorbelin("--headless --level 1 --seconds 1 --report - --prefs " +
                            quote((dir.path() / "prefs.db").string()) + " --data " + quote(data.string()),
                        dir.path());
  }
};

using testing_support::nested_children;

TEST_F(BadData, AValueTheGameCannotUseGivesOneMessageNamingTheCopy) {
  struct Case {
    const char* what;
    const char* file;  // under the data folder
    std::string from, to;
    std::string message;  // after the copy's folder
  };
  // A level that does not load sends the player back to the level select with its message in the log.
  const Case level_cases[] = {
      {"a wall scaled past what Box2D holds", "levels/Level 1.json", R"("scale": [1.6, 1])",
       R"("scale": [1e19, 1.8])",
       "/levels/Level 1.json: at /children/3/scale/0: the number 1e+19 is out of range"},
      {"a number the parser cannot hold", "levels/Level 1.json", R"("scale": [1.6, 1])",
       R"("scale": [1e400, 1])",
       "/levels/Level 1.json: at /: line 8, column 82: the number 1e400 is too large to hold"},
      {"a template's collider too large", "templates/level/wall.json", R"("size": [1, 1], "friction")",
       R"("size": [1, 1e20], "friction")",
       "/templates/level/wall.json: at /components/0/size/1: the number 1e+20 is out of range"},
      {"children nested 1,400 deep", "levels/Level 1.json", R"({ "template": "level/kill_zone" })",
       nested_children(1400), "/levels/Level 1.json: at /children/0/children/0/"},
  };
  for (const Case& c : level_cases) {
    SCOPED_TRACE(c.what);
    fs::path file = data / c.file;
    std::string original = read(file);
    replace_in(file, c.from, c.to);
    RunResult r = play_level_1();
    std::ofstream(file, std::ios::binary) << original;
    ASSERT_EQ(r.status, 0) << r.err;
    auto report = nlohmann::json::parse(r.out);
    EXPECT_EQ(report["scene"], "Level");
    int found = 0;
    for (const auto& line : report["log"])
      found += line.get<std::string>().find(data.generic_string() + c.message) != std::string::npos;
    EXPECT_EQ(found, 1) << report["log"].dump(1);
  }

  // A scene that does not load ends the run.
  replace_in(data / "scenes/Game.json", R"("position": [)", R"("position": [1e400, )");
  RunResult r =
      run_zorbelin("--headless --scene Game --seconds 1 --prefs " +
                       quote((dir.path() / "prefs.db").string()) + " --data " + quote(data.string()),
                   dir.path());
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find(data.generic_string() + "/scenes/Game.json: at /: line "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("the number 1e400 is too large to hold"), std::string::npos) << r.err;
}

TEST_F(BadData, ASpriteOutsideTheDataFolderOrMissingIsLoggedOnceAndTheLevelPlays) {
  // The hint hand inside the target, and two more walls sharing each bad name.
  replace_in(level_1, R"("sprite": "ui/hand.svg")", R"("sprite": "../../../../etc/passwd")");
  replace_in(level_1, R"({ "template": "level/kill_zone" })",
             R"({ "template": "level/kill_zone" },
                {"name": "a", "components": [{"type": "SpriteRenderer", "sprite": "/etc/passwd"}]},
                {"name": "b", "components": [{"type": "SpriteRenderer", "sprite": "/etc/passwd"}]},
                {"name": "c", "components": [{"type": "SpriteRenderer", "sprite": "ui/no_such.svg"}]},
                {"name": "d", "components": [{"type": "SpriteRenderer", "sprite": "ui/no_such.svg"}]})");
  RunResult r = play_level_1();
  ASSERT_EQ(r.status, 0) << r.err;
  auto report = nlohmann::json::parse(r.out);
  int climbing = 0, absolute = 0, missing = 0;
  for (const auto& line : report["log"]) {
    std::string s = line.get<std::string>();
    climbing += s.find("Sprite '../../../../etc/passwd' refused") != std::string::npos;
    absolute += s.find("Sprite '/etc/passwd' refused") != std::string::npos;
    missing += s.find("Missing sprite 'ui/no_such.svg'") != std::string::npos;
    if (s.find("Sprite '/etc/passwd' refused") != std::string::npos) {
      EXPECT_NE(s.find("Level 1.json at /children/1/components/0/sprite"), std::string::npos) << s;
    }
  }
  EXPECT_EQ(climbing, 1) << report["log"].dump(1);
  EXPECT_EQ(absolute, 1) << report["log"].dump(1);
  EXPECT_EQ(missing, 1) << report["log"].dump(1);
  EXPECT_EQ(report["level"], 1);
}

}  // namespace
