/*
 * Drives the analytics manager first against a service worked by hand and then against the desktop
 * one, which writes a file of JSON lines. The service is installed before the scene starts, so the
 * manager meets it during start-up, and the test decides when and whether the SDK answers. The
 * desktop cases read the file back and check its lines, inside the test process and then across
 * two runs of the real binary. Services and the wall clock outlive a scene, so the fixture puts
 * both back after each test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "level/game_controller.hpp"
#include "platform/services/desktop_analytics.hpp"
#include "platform/services/services.hpp"
#include "platform/time/wall_clock.hpp"
#include "services/analytics_manager.hpp"
#include "support/run_binary.hpp"
#include "support/sandbox.hpp"
#include "weapons/item_manager.hpp"

using namespace zorbelin;

namespace {

// An analytics SDK whose start the test finishes by hand, and which notes whether anything reached it
// before it was up.
class StartingAnalytics : public engine::AnalyticsService {
 public:
  explicit StartingAnalytics(bool up) : up_(up) {}
  std::vector<std::string> calls;
  bool reached_while_down = false;

  bool initialized() const override { return up_; }
  void initialize(std::function<void()> on_ready, std::function<void(bool)>) override {
    // Recorded directly and not through note(): this is the one call expected while the SDK is
    // down, and note() would set reached_while_down for it.
    calls.push_back("initialize");
    // Kept and not called, so the SDK stays in its starting state until finish(). The second
    // callback is ignored.
    ready_ = std::move(on_ready);
  }
  void activate_app() override { note("activate"); }
  void log_event(const std::string& name) override { note(name); }
  // Needs an earlier initialize(), since ready_ is empty until then and calling it would throw.
  // up_ changes before ready_ runs, because events sent from inside the callback pass through
  // note() and would otherwise count as having come too early. The callback carries no result, so
  // a failure shows only in initialized() staying false.
  void finish(bool ok) {
    up_ = ok;
    ready_();
  }

 private:
  void note(const std::string& call) {
    calls.push_back(call);
    // Sticky: once a call has come too early, later ones made while the SDK is up do not clear it.
    reached_while_down = reached_while_down || !up_;
  }
  bool up_;
  std::function<void()> ready_;
};

struct Analytics : testing_support::Sandbox {
  void TearDown() override {
    Sandbox::TearDown();
    engine::Services::reset();
    engine::WallClock::use_real();
  }
  // Counts lines holding the text anywhere in them; a line that holds it twice still counts once.
  int log_lines_containing(const std::string& part) {
    int n = 0;
    for (auto& l : world->log().lines()) n += l.find(part) != std::string::npos;
    return n;
  }
};

enum class Outcome { Up, Ready, Fails, NoAnswerYet };

TEST_F(Analytics, StartUpActivatesOnceTheSdkIsUpAndNothingReachesItBefore) {
  struct Case {
    const char* what;
    bool up_at_start;
    Outcome outcome;
    std::vector<std::string> calls;  // what the SDK saw, in order
    int failure_lines;
  };
  const Case cases[] = {
      {"already up", true, Outcome::Up, {"activate", "SHARE", "Reward Ads", "Level_4"}, 0},
      {"up a little later: the early events follow the activation",
       false,
       Outcome::Ready,
       {"initialize", "activate", "SHARE", "Reward Ads", "Level_4"},
       0},
      {"failed to start: nothing is sent", false, Outcome::Fails, {"initialize"}, 1},
      {"still starting", false, Outcome::NoAnswerYet, {"initialize"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rebuilds the fixture by hand for each case, so that the log counts below start from an empty
    // log and no manager is carried over. The first pass undoes the set-up the framework made, and
    // the framework's own tear-down matches the last SetUp().
    TearDown();
    SetUp();
    auto owned = std::make_unique<StartingAnalytics>(c.up_at_start);
    // Taken before the pointer is moved into the services; the object itself stays where it is, so
    // the test can still steer it.
    StartingAnalytics& sdk = *owned;
    engine::Services::install(nullptr, std::move(owned), nullptr, nullptr);
    start_room();
    ASSERT_TRUE(AnalyticsManager::instance);
    AnalyticsManager::logEventShare();
    AnalyticsManager::logEventRewardAds();
    // The answer falls between the second and third events. In the Ready case SHARE and Reward Ads
    // are therefore sent from the queue and Level_4 directly, and the expected list checks that
    // this keeps their order.
    if (c.outcome == Outcome::Ready) sdk.finish(true);
    if (c.outcome == Outcome::Fails) sdk.finish(false);
    AnalyticsManager::logEventLevel(4);

    // The next scene brings its own copy of the service; it gives way and nothing starts twice.
    const AnalyticsManager* first = AnalyticsManager::instance.get();
    world->load_scene_now("Game");
    frames(2);
    EXPECT_EQ(AnalyticsManager::instance.get(), first);

    EXPECT_EQ(sdk.calls, c.calls);
    EXPECT_FALSE(sdk.reached_while_down);
    EXPECT_EQ(log_lines("The analytics SDK failed to initialize"), c.failure_lines);
    if (c.outcome == Outcome::Fails) {
      // Two events were waiting when the start failed and Level_4 came after it, which makes three
      // lines.
      EXPECT_EQ(log_lines_containing("not sent"), 3) << "each lost event leaves a line";
      EXPECT_TRUE(AnalyticsManager::instance->waiting().empty());
    }
    if (c.outcome == Outcome::NoAnswerYet) {
      EXPECT_EQ(AnalyticsManager::instance->waiting(),
                (std::deque<std::string>{"SHARE", "Reward Ads", "Level_4"}));
      // The wait is bounded: past it, events are let go with a line, never piled up.
      for (std::size_t i = 0; i < AnalyticsManager::kMaxWaiting; ++i) AnalyticsManager::logEventShare();
      // Three events were already waiting, so of the kMaxWaiting added by the loop the last three
      // find the queue full. The size stops at the limit and exactly three lines are logged.
      EXPECT_EQ(AnalyticsManager::instance->waiting().size(), AnalyticsManager::kMaxWaiting);
      EXPECT_EQ(log_lines_containing("not sent"), 3);
      sdk.finish(true);
      // The 2 stands for "initialize" and "activate"; the rest is the full queue, with none of the
      // refused events among it.
      EXPECT_EQ(sdk.calls.size(), 2 + AnalyticsManager::kMaxWaiting);
      EXPECT_EQ(sdk.calls[1], "activate");
      EXPECT_FALSE(sdk.reached_while_down);
    }
  }
}

// A file that cannot be opened gives an empty vector, so callers assert the number of lines before
// they index into it.
std::vector<engine::Json> file_lines(const std::filesystem::path& p) {
  std::vector<engine::Json> out;
  std::ifstream in(p);
  for (std::string l; std::getline(in, l);) out.push_back(engine::Json::parse(l));
  return out;
}

TEST_F(Analytics, AWinWithNoUnlockSavedWritesLevel1ToTheFile) {
  engine::WallClock::use_virtual(*engine::WallClock::parse("2026-01-01T09:00:00Z"));
  auto folder = dir.path() / "user";
  auto owned = std::make_unique<engine::DesktopAnalytics>(folder, "win-run");
  engine::DesktopAnalytics& an = *owned;
  engine::Services::install(nullptr, std::move(owned), nullptr, nullptr);
  start_room();
  EXPECT_TRUE(an.initialized());
  engine::GameObject* z = world->find_with_tag("Zombie_1");
  ASSERT_NE(z, nullptr);
  engine::instantiate(ItemManager::instance->explosion_bom, z->transform().position(), engine::Quat{});
  seconds(2.1);
  ASSERT_TRUE(find("/Canvas/pn_win")->active_self());

  // Read while the service is still installed, so each line must have reached the disk when it was
  // logged, not when the service is destroyed.
  auto lines = file_lines(an.file());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["kind"], "activate_app");
  EXPECT_EQ(lines[1]["kind"], "event");
  EXPECT_EQ(lines[1]["name"], "Level_1") << "\"level_unlock\" was never saved: its default is sent";
  EXPECT_EQ(lines[1]["run"], "win-run");
  EXPECT_EQ(count_events("service", "event", "Level_1"), 1);
}

TEST_F(Analytics, WhileAServiceScreenHidesTheGameTimeRoutinesAndBodiesStandStill) {
  auto owned = std::make_unique<engine::DesktopAnalytics>(dir.path(), "r");
  engine::Services::install(nullptr, std::move(owned), nullptr, nullptr);
  start_room();
  engine::Ref<engine::GameObject> plank(spawn("level/plank", kAt));
  frames(2);
  GameController::mode_gameplay = PAUSE;
  // Started before the game is hidden, so its 0.1 s wait is already pending, as the plank's fall
  // is, when time stops.
  gc().start_routine(gc().ChangStatus(0.1f));

  engine::Services::set_game_hidden(true);
  EXPECT_FLOAT_EQ(world->clock().time_scale(), 0);
  const double t = world->clock().scene_time();
  const float y = plank->transform().position().y;
  // Thirty times the routine's wait: a routine counting real frames instead of scaled time would
  // have ended long before.
  seconds(3);
  EXPECT_DOUBLE_EQ(world->clock().scene_time(), t);
  EXPECT_EQ(GameController::mode_gameplay, PAUSE) << "the routine's wait has not moved";
  EXPECT_FLOAT_EQ(plank->transform().position().y, y) << "physics stands still";

  engine::Services::set_game_hidden(false);
  EXPECT_FLOAT_EQ(world->clock().time_scale(), 1);
  seconds(0.2);
  EXPECT_EQ(GameController::mode_gameplay, PLAY);
  EXPECT_LT(plank->transform().position().y, y - 0.01f) << "the plank falls again";
}

// Two real runs of the game on one store: the second adds to the first run's file.
TEST(AnalyticsFile, EachRunOfTheGameAppendsItsLinesBesideThePreferenceStore) {
  using testing_support::quote;
  testing_support::TempDir dir;
  const auto script = std::filesystem::path(ZB_DATA_DIR) / "solutions" / "Level 1.txt";
  const std::string args =
      "--headless --level 1 --now 2026-05-06T07:08:09Z --script " + quote(script.string()) +
      " --seconds 30 --set tutorial1=1 --set mission_1_1=1 --set mission_2_1=1 --report - --prefs " +
      quote((dir.path() / "p.db").string());
  // Both runs get the same --prefs path, so the second starts from the unlock the first one saved
  // and writes to the same analytics file.
  for (int run = 0; run < 2; ++run) {
    auto r = testing_support::run_zorbelin(args, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(engine::Json::parse(r.out)["result"], "win");
  }
  auto lines = file_lines(dir.path() / engine::DesktopAnalytics::kFileName);
  ASSERT_EQ(lines.size(), 4u);
  std::vector<std::string> names;
  for (auto& l : lines) names.push_back(l["kind"] == "event" ? l["name"].get<std::string>() : "(activate)");
  // The second win of level 1 sends the unlock as it stood then: 2.
  EXPECT_EQ(names, (std::vector<std::string>{"(activate)", "Level_1", "(activate)", "Level_2"}));
  EXPECT_EQ(lines[0]["run"], lines[1]["run"]);
  EXPECT_NE(lines[1]["run"], lines[2]["run"]);
  // Cut to the minute. The clock starts at 07:08:09 and the run lasts at most 30 s, so it ends by
  // 07:08:39 and the minute cannot turn over.
  EXPECT_EQ(lines[1]["time"].get<std::string>().substr(0, 16), "2026-05-06T07:08") << "the run's own clock";
  EXPECT_GT(lines[1]["seconds"].get<double>(), lines[0]["seconds"].get<double>());
  EXPECT_EQ(lines[1]["seconds"], lines[3]["seconds"]) << "the same script wins at the same moment";
}

}  // namespace
