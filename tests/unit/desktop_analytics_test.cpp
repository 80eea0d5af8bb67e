/*
 * Runs the desktop analytics backend against a temporary folder and checks both of its outputs:
 * the JSON lines in its file and the service events in the report of the current world. The
 * fixture supplies that world and a virtual clock, so time stamps can be compared exactly.
 * Start-up is finished by a world frame, while logging writes at once. The remaining tests cover
 * rotation into one previous file, a folder that cannot be written, and the signal that the game
 * is hidden.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/object/world.hpp"
#include "platform/services/desktop_analytics.hpp"
#include "platform/services/services.hpp"
#include "platform/time/wall_clock.hpp"
#include "support/temp_dir.hpp"

namespace {

using engine::DesktopAnalytics;
using engine::Json;
namespace fs = std::filesystem;

// A file that cannot be opened gives an empty list, so a missing file shows up as a wrong line
// count.
std::vector<std::string> read_lines(const fs::path& p) {
  std::vector<std::string> out;
  std::ifstream in(p);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

struct DesktopAnalyticsTest : ::testing::Test {
  testing_support::TempDir dir;
  engine::World world;

  void SetUp() override {
    // The backend is never handed a world, so the fixture's own has to be the current one for
    // frames and reported calls to meet in it.
    engine::World::set_current(&world);
    engine::WallClock::use_virtual(*engine::WallClock::parse("2026-03-04T05:06:07Z"));
  }
  // Runs while the world member is still alive, so services are reset before their world goes and
  // the global pointer is not left dangling. The real clock comes back for later tests in the same
  // process.
  void TearDown() override {
    engine::Services::reset();
    engine::WallClock::use_real();
    engine::World::set_current(nullptr);
  }
  int service_calls(const std::string& call) {
    int n = 0;
    for (auto& e : world.events().events())
      n += e["type"] == "service" && e["name"] == "analytics" && e["call"] == call;
    // Adds 1 only when all three comparisons hold.
    return n;
  }
};

TEST_F(DesktopAnalyticsTest, StartsOnALaterFrameThenWritesOneFlushedLinePerCall) {
  DesktopAnalytics an(dir.path(), "run-7");
  int ready = 0;
  an.initialize([&] { ++ready; }, nullptr);
  EXPECT_FALSE(an.initialized()) << "an SDK answers on a later frame, not inside the call";
  EXPECT_EQ(ready, 0);
  world.run_frame(1.0 / 60);
  EXPECT_TRUE(an.initialized());
  EXPECT_EQ(ready, 1);
  world.run_frame(1.0 / 60);
  EXPECT_EQ(ready, 1) << "the callback runs once";

  an.activate_app();
  // The fraction shows how the two time fields differ: the text drops it and reads 05:06:09, while
  // "seconds" keeps the full 2.25.
  engine::WallClock::advance(2.25);
  an.log_event("Level_3");
  // Read while the backend is still alive: every line is on disk as soon as the call returns.
  auto lines = read_lines(an.file());
  ASSERT_EQ(lines.size(), 2u);
  Json first = Json::parse(lines[0]), second = Json::parse(lines[1]);
  EXPECT_EQ(first["kind"], "activate_app");
  EXPECT_FALSE(first.contains("name"));
  EXPECT_EQ(first["time"], "2026-03-04T05:06:07Z");
  EXPECT_EQ(second["kind"], "event");
  EXPECT_EQ(second["name"], "Level_3");
  EXPECT_EQ(second["time"], "2026-03-04T05:06:09Z");
  EXPECT_DOUBLE_EQ(second["seconds"].get<double>(), *engine::WallClock::parse("2026-03-04T05:06:07Z") + 2.25);
  EXPECT_EQ(first["run"], "run-7");
  EXPECT_EQ(second["run"], "run-7");

  // The report still sees every call.
  EXPECT_EQ(service_calls("initialize"), 1);
  EXPECT_EQ(service_calls("activate_app"), 1);
  EXPECT_EQ(service_calls("log_event"), 1);
}

TEST_F(DesktopAnalyticsTest, RunIdsDifferBetweenRuns) {
  EXPECT_NE(DesktopAnalytics::new_run_id(), DesktopAnalytics::new_run_id());
  EXPECT_EQ(DesktopAnalytics::new_run_id().size(), 16u);
}

TEST_F(DesktopAnalyticsTest, RotatesBeforeALineWouldPassOneMebibyteKeepingOnePreviousFile) {
  struct Case {
    const char* what;
    std::uintmax_t bytes_before;  // size of the current file before the event
    bool rotates;
  };
  // A line here is well over 10 and well under 200 bytes.
  const Case cases[] = {{"empty file", 0, false},
                        {"plenty of room", 1000, false},
                        {"the line would pass the limit", DesktopAnalytics::kRotateBytes - 10, true},
                        {"already at the limit", DesktopAnalytics::kRotateBytes, true},
                        {"room for exactly one line", DesktopAnalytics::kRotateBytes - 200, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir folder;
    // Created before the files are put in place, so the rotating cases pass only if the size is
    // taken when a line is written and not remembered from construction.
    DesktopAnalytics an(folder.path(), "r");
    // An older previous file that a rotation must replace.
    folder.write(DesktopAnalytics::kPreviousFileName, "old\n");
    // The newline counts as one byte, so the file is exactly bytes_before long and ends on a whole
    // line.
    const std::string filler = c.bytes_before ? std::string(c.bytes_before - 1, 'x') + "\n" : "";
    if (c.bytes_before) folder.write(DesktopAnalytics::kFileName, filler);
    an.log_event("SHARE");
    auto current = read_lines(an.file());
    std::ifstream prev_in(an.previous_file(), std::ios::binary);
    std::string previous((std::istreambuf_iterator<char>(prev_in)), {});
    if (c.rotates) {
      EXPECT_EQ(previous, filler) << "the full file moved aside whole";
      ASSERT_EQ(current.size(), 1u);
      EXPECT_EQ(Json::parse(current[0])["name"], "SHARE");
    } else {
      EXPECT_EQ(previous, "old\n");
      EXPECT_LE(fs::file_size(an.file()), DesktopAnalytics::kRotateBytes);
      // The new line is the last one, after the filler line if there is one.
      EXPECT_EQ(Json::parse(current.back())["name"], "SHARE");
    }
  }
}

TEST_F(DesktopAnalyticsTest, ManyEventsNeverGrowPastTwoFiles) {
  DesktopAnalytics an(dir.path(), "r");
  std::string long_name(6 + 5000, '9');
  long_name.replace(0, 6, "Level_");
  for (int i = 0; i < 500; ++i) an.log_event(long_name);  // about 2.5 MiB in all
  EXPECT_LE(fs::file_size(an.file()), DesktopAnalytics::kRotateBytes);
  EXPECT_LE(fs::file_size(an.previous_file()), DesktopAnalytics::kRotateBytes);
  // Rotation happens only when the next line would not fit. A line is a little over 5006 bytes and
  // under 6000, so a file that was moved aside lacks less than one line to the limit.
  EXPECT_GT(fs::file_size(an.previous_file()), DesktopAnalytics::kRotateBytes - 6000);
  // Parsing each line also shows that rotation did not cut one in two.
  for (const auto& l : read_lines(an.previous_file())) EXPECT_EQ(Json::parse(l)["name"], long_name);
}

TEST_F(DesktopAnalyticsTest, AFolderThatCannotBeWrittenGivesOneLogLineAndTheGameGoesOn) {
  // A plain file where the folder should be: not writable even for root.
  fs::path blocked = dir.write("not-a-folder", "x");
  DesktopAnalytics an(blocked / "sub", "r");
  // Both callbacks are optional; start-up still completes on the next frame without them.
  an.initialize(nullptr, nullptr);
  world.run_frame(1.0 / 60);
  EXPECT_TRUE(an.initialized());
  an.activate_app();
  an.log_event("Level_1");
  an.log_event("Reward Ads");
  int lines = 0;
  for (const auto& l : world.log().lines()) lines += l.find("analytics: cannot write") != std::string::npos;
  // Three writes fail here, but only one of them may be logged.
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(service_calls("log_event"), 2) << "the calls are still reported";
}

TEST_F(DesktopAnalyticsTest, PassesTheGameHiddenSignalToItsShowCallbackAsShown) {
  DesktopAnalytics an(dir.path(), "r");
  std::vector<bool> shown;
  // No frame runs in this test, so the signal has to be connected by this call itself and not by
  // the later ready answer. The value is inverted on the way: hidden true arrives as shown false.
  an.initialize(nullptr, [&](bool s) { shown.push_back(s); });
  engine::Services::set_game_hidden(true);
  engine::Services::set_game_hidden(true);  // no change, no call
  engine::Services::set_game_hidden(false);
  EXPECT_EQ(shown, (std::vector<bool>{false, true}));
}

}  // namespace
