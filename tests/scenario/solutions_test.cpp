#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <regex>
#include <vector>

#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"

using testing_support::quote;
using testing_support::run_zorbelin;
using testing_support::TempDir;

namespace {

// Every level file in data/levels, by number: the levels are found, never listed here.
std::vector<int> level_files() {
  std::vector<int> levels;
  const std::regex name(R"(Level ([1-9][0-9]*)\.json)");
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(ZB_DATA_DIR) / "levels")) {
    std::smatch m;
    const std::string file = e.path().filename().string();
    if (std::regex_match(file, m, name)) levels.push_back(std::stoi(m[1]));
  }
  std::sort(levels.begin(), levels.end());
  return levels;
}

// Every level ships with a script that wins it from a store in which its tutorial was seen and its
// missions are done (a mission completed on the way pauses play while its panel shows; the mission
// scripts and the first visits below go through that).
class LevelSolution : public ::testing::TestWithParam<int> {};

TEST_P(LevelSolution, ReplayWins) {
  const int n = GetParam();
  TempDir dir;
  auto script = std::filesystem::path(ZB_DATA_DIR) / "solutions" / ("Level " + std::to_string(n) + ".txt");
  ASSERT_TRUE(std::filesystem::exists(script)) << script;
  auto r = run_zorbelin("--headless --level " + std::to_string(n) + " --script " + quote(script.string()) +
                            " --seconds 30 --report - --prefs " + quote((dir.path() / "p.db").string()) +
                            " --set tutorial" + std::to_string(n) + "=1 --set mission_1_" +
                            std::to_string(n) + "=1 --set mission_2_" + std::to_string(n) + "=1",
                        dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["result"], "win");
  int kills = 0;
  for (auto& e : j["events"]) kills += e["type"] == "kill";
  EXPECT_GE(kills, 1);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelSolution, ::testing::ValuesIn(level_files()),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

// The weapon tutorials, played as a new player meets them: from a store with no keys at all, the level
// opens paused with a hand on its one weapon, and that weapon alone must win it.
class FirstVisit : public ::testing::TestWithParam<int> {};

TEST_P(FirstVisit, WinsWithTheTutorialWeaponFromAFreshStore) {
  const int n = GetParam();
  TempDir dir;
  auto script =
      std::filesystem::path(ZB_DATA_DIR) / "solutions" / ("Level " + std::to_string(n) + " first visit.txt");
  ASSERT_TRUE(std::filesystem::exists(script)) << script;
  auto r = run_zorbelin("--headless --level " + std::to_string(n) + " --script " + quote(script.string()) +
                            " --seconds 30 --report - --prefs " + quote((dir.path() / "p.db").string()),
                        dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["result"], "win");
  // Level 5's key counts the shop tutorial's steps: 5 once its four purchases are made.
  EXPECT_EQ(j["prefs"]["tutorial" + std::to_string(n)], n == 5 ? 5 : 1)
      << "the tutorial is seen once it was played";
  if (n == 5) {
    ASSERT_EQ(j["shop"]["items"].size(), 8u);
    for (auto& item : j["shop"]["items"]) EXPECT_EQ(item["enabled"], true) << item["name"];
    for (const char* key : {"Damage", "Ricochetes", "Tracer", "Length"}) {
      EXPECT_EQ(j["prefs"][std::string("Level ") + key], 1) << key;
      EXPECT_EQ(j["prefs"][key], 1) << key;
    }
  }
  // The tutorials are laid out so that their one weapon meets both missions on the way.
  ASSERT_EQ(j["missions"].size(), 2u);
  for (auto& m : j["missions"]) {
    EXPECT_EQ(m["completed"], true) << m["text"];
    EXPECT_EQ(m["saved"], true) << m["text"];
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, FirstVisit, ::testing::Values(1, 2, 3, 4, 5),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

// A mission with a script of its own completes from the store the script's own `set` lines state: the
// mission's own file, or the level's file that meets both. A mission completed on the way pauses play while
// its panel shows, so these scripts leave it the time. (A mission that the win solution already completes
// has no script of its own; the level checker proves it.)
struct MissionCase {
  int level;
  int mission;
};

void PrintTo(const MissionCase& c, std::ostream* os) {
  *os << "level " << c.level << " mission " << c.mission;
}

class MissionSolution : public ::testing::TestWithParam<MissionCase> {};

TEST_P(MissionSolution, ReplayCompletesItFromAFreshStore) {
  const auto [n, k] = GetParam();
  TempDir dir;
  auto solutions = std::filesystem::path(ZB_DATA_DIR) / "solutions";
  auto script = solutions / ("Level " + std::to_string(n) + " mission " + std::to_string(k) + ".txt");
  if (!std::filesystem::exists(script)) script = solutions / ("Level " + std::to_string(n) + " missions.txt");
  ASSERT_TRUE(std::filesystem::exists(script)) << script;
  auto r = run_zorbelin("--headless --level " + std::to_string(n) + " --script " + quote(script.string()) +
                            " --seconds 40 --report - --prefs " + quote((dir.path() / "p.db").string()),
                        dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  const nlohmann::json* m = nullptr;
  for (auto& e : j["missions"])
    if (e["number"] == k) m = &e;
  ASSERT_NE(m, nullptr) << r.out;
  EXPECT_EQ((*m)["completed"], true) << (*m)["text"];
  EXPECT_EQ((*m)["saved"], true) << (*m)["text"];
  if ((*m)["kind"] == "won") {
    EXPECT_EQ(j["result"], "win") << (*m)["text"];
  }
}

std::vector<MissionCase> missions_with_scripts() {
  std::vector<MissionCase> cases;
  const auto solutions = std::filesystem::path(ZB_DATA_DIR) / "solutions";
  for (int n : level_files()) {
    const std::string level = "Level " + std::to_string(n);
    for (int k = 1; k <= 2; ++k)
      if (std::filesystem::exists(solutions / (level + " mission " + std::to_string(k) + ".txt")) ||
          std::filesystem::exists(solutions / (level + " missions.txt")))
        cases.push_back({n, k});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Levels, MissionSolution, ::testing::ValuesIn(missions_with_scripts()),
                         [](const auto& info) {
                           return "Level" + std::to_string(info.param.level) + "Mission" +
                                  std::to_string(info.param.mission);
                         });

}  // namespace
