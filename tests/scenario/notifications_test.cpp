// Return reminders end to end: the game run that schedules them, the schedule file beside the store, the
// listing, and delivery to a notification server on a bus of the test's own.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/time/wall_clock.hpp"
#include "support/run_binary.hpp"
#include "support/session_bus.hpp"
#include "support/temp_dir.hpp"

using nlohmann::json;
using testing_support::quote;
using testing_support::run_zorbelin;
using testing_support::TempDir;

namespace {

// Reports, listing lines and delivered bodies are all compared with this one copy, so a change of
// wording in the game is matched here alone.
constexpr const char* kText = "Hey you, have many levels waiting for you to solve!";
// Clock values here are seconds, so a 30 hour delay is 30 * 3600 = 108000.
const double kHour = 3600;

// The text must be a valid time, because the parse result is dereferenced without a check.
double at(const char* text) {
  return *engine::WallClock::parse(text);
}
// Runs get their time through --now, so the expected due times follow from this constant and not
// from the day the tests run.
const double kStart = at("2026-03-10T08:00:00Z");

// Each test has its own folder, and the runs within a test share the store and the schedule file
// beside it. That is how one process sees what an earlier one scheduled. dir must stay declared
// before prefs, whose initializer reads it.
struct Reminders : ::testing::Test {
  TempDir dir;
  std::string prefs = quote((dir.path() / "prefs.db").string());

  // prefs is read at the time of the call, so a test that reassigns it sends its later runs to
  // another store.
  testing_support::RunResult zorbelin(const std::string& args) {
    return run_zorbelin(args + " --prefs " + prefs, dir.path());
  }
  // A headless start of the game at `now`, with the report.
  json start(double now, double seconds, const std::string& extra = "") {
    auto r = zorbelin("--headless --seconds " + std::to_string(seconds) + " --now " +
                      engine::WallClock::format(now) + " --report - " + extra);
    EXPECT_EQ(r.status, 0) << r.err;
    // A failed run gives an empty object instead of a parse exception, and notification_calls then
    // finds no events in it.
    return r.status == 0 ? json::parse(r.out) : json::object();
  }
  // Gives one entry per printed line. An empty schedule prints a sentence of its own, so it would
  // come back as one line, not as an empty vector.
  std::vector<std::string> listing() {
    auto r = zorbelin("--reminders");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The listing is compared as whole strings, so the two spaces after the time and the title
  // before the text belong to the expected format.
  static std::string line_at(double due) { return engine::WallClock::format(due) + "  Zorbelin: " + kText; }
};

// Returns copies in report order, which the order checks depend on. The defaults let a report
// without events, or an event without a type or name, pass through as no match.
std::vector<json> notification_calls(const json& report) {
  std::vector<json> out;
  for (const json& e : report.value("events", json::array()))
    if (e.value("type", "") == "service" && e.value("name", "") == "notifications") out.push_back(e);
  return out;
}

// Sixteen seconds takes the run one second past the mark at which the scheduling happens.
TEST_F(Reminders, FifteenSecondsIntoAStartTheChannelAndNineRemindersAreSet) {
  json report = start(kStart, 16);
  std::vector<std::string> calls;
  std::vector<double> hours;
  for (const json& e : notification_calls(report)) {
    calls.push_back(e["call"]);
    EXPECT_GE(e["t"].get<double>(), 15.0) << e.dump();
    if (e["call"] == "register_channel") {
      EXPECT_EQ(e["id"], "notify_1");
      EXPECT_EQ(e["channel_name"], "Default Channel");
      EXPECT_EQ(e["description"], "Generic notifications");
      EXPECT_EQ(e["importance"], 4);
      EXPECT_EQ(e["visibility"], 1);
      for (const char* off : {"bypass_dnd", "badge", "lights", "vibration"}) EXPECT_EQ(e[off], false) << off;
      EXPECT_TRUE(e["vibration_pattern"].empty());
    }
    if (e["call"] == "schedule") {
      hours.push_back(e["hours"]);
      EXPECT_EQ(e["channel"], "notify_1");
      EXPECT_EQ(e["title"], "Zorbelin");
      EXPECT_EQ(e["text"], kText);
      EXPECT_EQ(e["small_icon"], "icon_0");
      EXPECT_EQ(e["large_icon"], "icon_1");
      EXPECT_EQ(e["color"], json({1.0, 0.0, 0.0, 1.0}));
    }
  }
  // The old ones go before the channel is made again, and the channel before anything is posted on it.
  ASSERT_GE(calls.size(), 4u);
  // Only the first four calls are compared here; the schedule calls are checked through the hours
  // they carry.
  EXPECT_EQ(
      std::vector<std::string>(calls.begin(), calls.begin() + 4),
      (std::vector<std::string>{"cancel_all", "cancel_all_shown", "delete_channel", "register_channel"}));
  // Comparing the whole vector checks the number of reminders and their order as well as the
  // delays.
  EXPECT_EQ(hours, (std::vector<double>{30, 60, 90, 600, 750, 900, 1050, 1200, 1350}));

  auto lines = listing();
  ASSERT_EQ(lines.size(), 9u);
  // Delays count from the fifteen second mark, not from the start: 08:00:15 on 10 March plus 30
  // hours is 14:00:15 on 11 March.
  EXPECT_EQ(lines.front(), line_at(kStart + 15 + 30 * kHour));
  EXPECT_EQ(lines.back(), line_at(kStart + 15 + 1350 * kHour));
}

// The service outlives the menu: a player who goes straight into a level still gets the reminders, once.
TEST_F(Reminders, AStartThatGoesIntoALevelSchedulesThemOnce) {
  auto script = dir.write("play.txt",
                          "at 0.5 click /Canvas/pn_Home/btn_play\n"
                          "at 1.5 click /Canvas/pn_Level/scroll/content/page_1/level_1\n"
                          "scene Game\n"
                          "at 15.0 end\n");
  json report = start(kStart, 17, "--script " + quote(script.string()));
  EXPECT_EQ(report["scene"], "Game");
  int channels = 0, scheduled = 0;
  for (const json& e : notification_calls(report)) {
    channels += e["call"] == "register_channel";
    scheduled += e["call"] == "schedule";
  }
  // A second registration would mean that the change of scene had run the scheduling again.
  EXPECT_EQ(channels, 1);
  EXPECT_EQ(scheduled, 9);
  EXPECT_EQ(listing().size(), 9u);
}

TEST_F(Reminders, AStartShorterThanFifteenSecondsLeavesTheScheduleAlone) {
  start(kStart, 16);
  auto before = listing();
  // This run ends one second short of the mark. Had it rescheduled anything, the due times would
  // have moved by a day and the listings would differ.
  json report = start(kStart + 24 * kHour, 14);
  EXPECT_TRUE(notification_calls(report).empty());
  EXPECT_EQ(listing(), before);
}

TEST_F(Reminders, TwoStartsADayApartLeaveOnlyTheSecondsNine) {
  start(kStart, 16);
  const double second = kStart + 24 * kHour;
  start(second, 16);
  auto lines = listing();
  // The first start's earliest reminder is due after 30 hours, so it is still pending when the
  // second start runs at 24. Without the cancelling, the list would hold eighteen lines with that
  // one in front.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines.front(), line_at(second + 15 + 30 * kHour));
  EXPECT_EQ(lines.back(), line_at(second + 15 + 1350 * kHour));
}

TEST_F(Reminders, OnlyAStartFromAReminderThatLastsFifteenSecondsIsCounted) {
  struct Case {
    const char* what;
    const char* args;
    double seconds;
    int start_notify;
  } cases[] = {
      {"ordinary start", "", 16, 0},
      {"from a reminder", "--from-reminder", 16, 1},
      {"from a reminder, left at once", "--from-reminder", 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A store per case keeps the counter and the schedule of one case out of the next.
    TempDir own;
    prefs = quote((own.path() / "prefs.db").string());
    // Starting from 2 tells an increment from a plain assignment: the counted case must end at 3,
    // the others at 2.
    json report = start(kStart, c.seconds, std::string(c.args) + " --set start_notify=2");
    EXPECT_EQ(report["prefs"]["start_notify"], 2 + c.start_notify);
  }
}

TEST_F(Reminders, ABrokenScheduleFileIsSetAsideAndReplaced) {
  // The JSON stops in the middle of an object, as a file cut short would.
  dir.write("reminders.json", "{ \"reminders\": [ {\"id\": 1, \"due\"");
  // Listing is enough to set the file aside. It still succeeds, with the complaint on stderr and
  // the normal answer on stdout.
  auto r = zorbelin("--reminders");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "No reminders are pending.\n");
  EXPECT_NE(r.err.find("reminders.json is unreadable"), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "reminders.json.broken"));
  start(kStart, 16);
  EXPECT_EQ(listing().size(), 9u);
}

TEST_F(Reminders, AFolderThatCannotBeWrittenIsSaidOnceAndTheGamePlaysOn) {
  // A regular file stands where the store's folder should be, so nothing can be created under it,
  // whatever permissions the tests run with.
  dir.write("file", "");
  prefs = quote((dir.path() / "file" / "prefs.db").string());
  json report = start(kStart, 16);
  int said = 0;
  for (const json& line : report["log"])
    said += line.get<std::string>().starts_with("the reminder schedule was not saved");
  // The run makes several changes to the schedule, yet the failure may be logged only once.
  // start() has already required status 0.
  EXPECT_EQ(said, 1) << report["log"].dump();
  EXPECT_EQ(report["result"], "none");
}

// ---- delivery ----

struct Delivery : Reminders {
  // A skip or a failed assertion in SetUp keeps the test body from running, so the tests can use
  // bus and address without checking them.
  void SetUp() override {
    if (!testing_support::have_dbus_daemon())
      GTEST_SKIP() << "dbus-daemon is not installed (Debian package dbus)";
    bus.emplace(dir.path());
    ASSERT_FALSE(bus->address().empty()) << "the private session bus did not start";
    address.emplace(bus->address());
  }
  // Returns the result unchecked, because some tests expect the delivery to fail.
  testing_support::RunResult deliver(double now, const std::string& extra = "") {
    return zorbelin("--deliver-reminders --now " + engine::WallClock::format(now) + " " + extra);
  }
  // Members are destroyed in reverse order: the address goes first, then the bus, and the base's
  // folder last. Both are optional because they can only be built once SetUp has found the daemon.
  std::optional<testing_support::PrivateSessionBus> bus;
  std::optional<testing_support::SessionBusAddress> address;
};

TEST_F(Delivery, PostsExactlyTheDueRemindersOnceWithTheirTitleTextAndIcons) {
  start(kStart, 16);
  testing_support::NotificationServer server(bus->address(), false);
  ASSERT_TRUE(server.ready());
  const double first = kStart + 15 + 30 * kHour;

  // The steps run in order on one schedule and one server, so posted_in_total accumulates and each
  // row's two counts add up to nine. At 100 hours the 60 and 90 hour reminders have also come due,
  // giving 3 posted and 6 pending.
  struct Step {
    const char* what;
    double now;
    std::size_t posted_in_total, pending;
  } steps[] = {
      {"before the first", first - 1, 0, 9},
      {"at the first", first, 1, 8},
      {"the same time again", first + 60, 1, 8},
      {"past the third", kStart + 100 * kHour, 3, 6},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    auto r = deliver(s.now);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(server.received().size(), s.posted_in_total);
    EXPECT_EQ(listing().size(), s.pending);
  }
  for (const auto& n : server.received()) {
    EXPECT_EQ(n.app_name, "Zorbelin");
    EXPECT_EQ(n.summary, "Zorbelin");
    EXPECT_EQ(n.body, kText);
    // Only the ends of the paths are compared, since the folder before them depends on where the
    // data lies.
    EXPECT_TRUE(n.app_icon.starts_with("file://") && n.app_icon.ends_with("/art/notify/icon_0.svg"))
        << n.app_icon;
    EXPECT_TRUE(n.image_path.ends_with("/art/notify/icon_1.svg")) << n.image_path;
    // Actions come as a flat list of key and label pairs, so this is one action.
    EXPECT_EQ(n.actions, (std::vector<std::string>{"default", "Play"}));
    EXPECT_EQ(n.urgency, 1);
  }
  // What was shown goes with the next start; what is pending is replaced.
  start(kStart + 200 * kHour, 16);
  // Adding to the six still pending would have given fifteen.
  EXPECT_EQ(listing().size(), 9u);
}

TEST_F(Delivery, TappingAReminderStartsTheGameThatCountsIt) {
  start(kStart, 16);
  testing_support::NotificationServer server(bus->address(), true);
  ASSERT_TRUE(server.ready());
  // Headless, the game the tap starts runs headless too, and the delivery waits for it.
  auto r = deliver(kStart + 31 * kHour, "--headless --seconds 16");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(server.received().size(), 1u);
  // A run of zero seconds only reads the store back: it is too short to schedule or count anything
  // itself.
  json report = start(kStart + 32 * kHour, 0);
  EXPECT_EQ(report["prefs"]["start_notify"], 1);
}

TEST_F(Delivery, WithoutANotificationServiceNothingIsLost) {
  start(kStart, 16);
  struct Case {
    const char* what;
    std::string address;
    const char* message;
  } cases[] = {
      {"nobody on the bus", bus->address(), "no notification service on the session bus"},
      {"no bus at all", "unix:path=" + (dir.path() / "no-bus").string(), "no session bus"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Takes the place of the fixture's address for this one case; the delivery command itself
    // names no bus.
    testing_support::SessionBusAddress here(c.address);
    auto r = deliver(kStart + 100 * kHour);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("3 due reminder(s) stay scheduled"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // A failed delivery removes nothing, which is also why the second case finds the same three
    // reminders due.
    EXPECT_EQ(listing().size(), 9u);
  }
}

}  // namespace
