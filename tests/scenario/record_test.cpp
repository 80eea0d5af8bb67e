// --record: a window's attempt written down as a script, replayed headless to the same play.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"

using testing_support::quote;
using testing_support::run_zorbelin;
using testing_support::TempDir;

namespace {

std::string read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// In a real window, level 8's solution played by a script: a shot into the first crate sets the TNT
// chain off. The recording, replayed headless from a fresh store, must fire, kill, pay and end alike.
TEST(RecordAttempt, AWindowsAttemptReplaysHeadlessToTheSameEvents) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the tests run under Xvfb)";
  TempDir dir;
  const auto recorded = dir.path() / "attempt.txt";
  const auto window_report = dir.path() / "window.json";
  const std::string solution = std::string(ZB_TEST_DIR) + "/../data/solutions/Level 8.txt";
  auto window = run_zorbelin("--level 8 --set tutorial8=1 --set coin=500 --window 1280x720 --script " +
                                 quote(solution) + " --record " + quote(recorded.string()) + " --report " +
                                 quote(window_report.string()) + " --prefs " +
                                 quote((dir.path() / "window.db").string()),
                             dir.path(), /*keep_display=*/true);
  ASSERT_EQ(window.status, 0) << window.err;
  const std::string script = read(recorded);
  // The header names the replay's clock; the store's values are set lines.
  std::smatch now;
  ASSERT_TRUE(std::regex_search(script, now, std::regex("--now ([0-9]+)"))) << script;
  EXPECT_NE(script.find("set \"coin\" 500"), std::string::npos) << script;
  EXPECT_NE(script.find(" down "), std::string::npos) << script;
  EXPECT_NE(script.find(" end\n"), std::string::npos) << script;

  auto replay = run_zorbelin("--headless --level 8 --window 1280x720 --now " + now[1].str() + " --script " +
                                 quote(recorded.string()) + " --report - --prefs " +
                                 quote((dir.path() / "replay.db").string()),
                             dir.path());
  ASSERT_EQ(replay.status, 0) << replay.err;
  const auto a = nlohmann::json::parse(read(window_report));
  const auto b = nlohmann::json::parse(replay.out);
  // The X server's own pointer may move into the window at any frame and change the play; whatever
  // the window saw is in the recording, so the replay must still match it.
  int shots = 0;
  for (const auto& e : a["events"]) shots += e["type"] == "fire";
  EXPECT_GT(shots, 0);
  for (const char* key : {"result", "frames", "counters", "stats", "prefs", "events"})
    EXPECT_EQ(a[key], b[key]) << key;
}

}  // namespace
