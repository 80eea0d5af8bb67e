#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"

using testing_support::quote;
using testing_support::run_zorbelin;
using testing_support::TempDir;

namespace {

// Level 11's grenade through the grate takes the two zombies on the duckboard a few frames apart and
// leaves the shielded one on the roof standing: the level must not be won by that grenade alone.
TEST(WinCount, TwoZombiesInOneBlastDoNotCountTheThirdAsDead) {
  TempDir dir;
  auto script = dir.path() / "grenade.txt";
  std::ofstream(script) << "at 0.5 click /Canvas/item/grenade\n"
                           "at 0.8 down 1.9 -0.4\n"
                           "at 0.9 move 1.9 -0.4\n"
                           "at 1.0 up\n"
                           "at 12.0 end\n";
  auto r = run_zorbelin("--headless --level 11 --script " + quote(script.string()) + " --report - --prefs " +
                            quote((dir.path() / "p.db").string()) +
                            " --set tutorial11=1 --set mission_1_11=1 --set mission_2_11=1",
                        dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  int blasts = 0;
  for (auto& e : j["events"]) blasts += e["type"] == "kill" && e["cause"] == "blast";
  ASSERT_EQ(blasts, 2) << "the grenade takes the pair";
  EXPECT_NE(j["result"], "win") << "the shielded zombie still stands";
}

}  // namespace
