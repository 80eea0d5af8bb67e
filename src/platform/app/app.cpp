#include "platform/app/app.hpp"

#include <SDL.h>
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>

#include "platform/app/excerpt.hpp"
#include "platform/app/script.hpp"
#include "platform/audio/audio.hpp"
#include "platform/data/data_error.hpp"
#include "platform/data/resources.hpp"
#include "platform/data/tree_builder.hpp"
#include "platform/input/input.hpp"
#include "platform/object/world.hpp"
#include "platform/prefs/pref_store.hpp"
#include "platform/render/display.hpp"
#include "platform/services/desktop_notifications.hpp"
#include "platform/services/desktop_services.hpp"
#include "platform/time/wall_clock.hpp"

namespace engine {

namespace {

// A fixed step, independent of the real clock: the default 10 seconds are 600 frames however fast
// the machine runs them.
constexpr double kHeadlessFrame = 1.0 / 60.0;

std::filesystem::path default_prefs_path() {
  // SDL_GetPrefPath needs no SDL_Init and creates the folder.
  if (char* base = SDL_GetPrefPath("Zorbelin", "zorbelin")) {
    // The path is copied before SDL_free releases the buffer it came from.
    std::filesystem::path p = std::filesystem::path(base) / "prefs.db";
    SDL_free(base);
    return p;
  }
  // With no folder from SDL, the store is a file in the working directory.
  return "zorbelin-prefs.db";
}

// Splits at the last '=', so "a=b=3" gives the key "a=b" and the value 3. An empty key, an empty
// value, trailing text as in "x=3s" or a number too large for int returns false and leaves `out`
// untouched.
bool parse_set(const std::string& text, std::pair<std::string, int>& out) {
  auto eq = text.rfind('=');
  if (eq == std::string::npos || eq == 0) return false;
  std::string value = text.substr(eq + 1);
  int v = 0;
  auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
  if (ec != std::errc() || p != value.data() + value.size()) return false;
  out = {text.substr(0, eq), v};
  return true;
}

// A whole number written plainly: digits only, no sign, no spaces, no hexadecimal.
std::optional<long long> parse_count(const std::string& text) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  long long v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
  return v;
}

// Seconds of game time: a plain decimal number (no sign, no nan or infinity) from 0 to the cap.
std::optional<double> parse_seconds(const std::string& text) {
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.'))
    return std::nullopt;
  double v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size() || !(v >= 0 && v <= kMaxHeadlessSeconds))
    return std::nullopt;
  return v;
}

// CLI11 takes the word after an option as its value even when that word is another option, so that
// "--report --tree" would write the report into a file named "--tree". A value-taking option followed
// by another option (or by nothing) is refused with its name instead.
std::string option_missing_its_value(const CLI::App& cli, int argc, char** argv) {
  auto takes_value = [&](const std::string& word) {
    if (word.size() < 3 || word.compare(0, 2, "--") != 0 || word.find('=') != std::string::npos) return false;
    const std::string name = word.substr(2);
    for (const CLI::Option* o : cli.get_options()) {
      const auto& names = o->get_lnames();
      if (std::find(names.begin(), names.end(), name) != names.end()) return o->get_expected_min() > 0;
    }
    return false;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--") break;
    if (!takes_value(word)) continue;
    if (i + 1 >= argc) return word + " needs a value";
    const std::string next = argv[i + 1];
    if (next.size() > 2 && next.compare(0, 2, "--") == 0)
      return word + " needs a value (" + excerpt(next) + " is an option)";
    ++i;
  }
  return {};
}

std::optional<std::pair<int, int>> parse_window_size(const std::string& text) {
  auto x = text.find('x');
  if (x == std::string::npos) return std::nullopt;
  int w = 0, h = 0;
  const char* end = text.data() + text.size();
  auto [pw, ew] = std::from_chars(text.data(), text.data() + x, w);
  auto [ph, eh] = std::from_chars(text.data() + x + 1, end, h);
  if (ew != std::errc() || eh != std::errc() || pw != text.data() + x || ph != end) return std::nullopt;
  if (w < kMinWindowWidth || h < kMinWindowHeight || w > 16384 || h > 16384) return std::nullopt;
  return std::pair{w, h};
}

void build_scene_file(World& world, const std::string& name) {
  auto data = Resources::get().scene(name);
  TreeBuilder(world).build_scene(*data);
}

int run_headless(World& world, PrefStore& prefs, const AppOptions& options, const GameHooks& hooks) {
  std::unique_ptr<ScriptPlayer> player;
  try {
    if (!options.script.empty()) player = std::make_unique<ScriptPlayer>(Script::load(options.script));
  } catch (const ScriptError& e) {
    std::cerr << "zorbelin: " << e.what() << '\n';
    return 2;
  }
  double limit = options.seconds.value_or(player ? kMaxHeadlessSeconds : kDefaultHeadlessSeconds);
  long long frames = 0;
  double t = 0;
  try {
    while (t + 1e-9 < limit) {
      if (player && !player->feed(world, t)) break;
      if (player && !options.seconds && player->finished()) break;
      world.run_frame(kHeadlessFrame);
      WallClock::advance(kHeadlessFrame);
      prefs.commit();
      ++frames;
      // Counted, not summed, so that long runs do not drift.
      t = static_cast<double>(frames) * kHeadlessFrame;
      if (world.quit_requested()) break;
    }
  } catch (const ScriptError& e) {
    std::cerr << "zorbelin: " << e.what() << '\n';
    return 2;
  } catch (const DataError& e) {
    std::cerr << "zorbelin: " << e.what() << '\n';
    return 2;
  }
  return write_report(world, options, hooks, t, frames);
}

}  // namespace

int write_report(World& world, const AppOptions& options, const GameHooks& hooks, double seconds,
                 long long frames) {
  if (options.report.empty()) return 0;
  ReportInfo info{hooks.current_level ? hooks.current_level() : options.level.value_or(0), seconds, frames,
                  options.tree};
  const std::string text = build_report(world, info, hooks.report).dump(2) + "\n";
  bool written;
  errno = 0;
  if (options.report == "-") {
    written = static_cast<bool>(std::cout << text << std::flush);
  } else {
    // Closed before the check: a full disk often shows only when the last buffer is flushed.
    std::ofstream out(options.report, std::ios::binary | std::ios::trunc);
    written = static_cast<bool>(out << text);
    out.close();
    written = written && !out.fail();
  }
  if (!written) {
    const int error = errno;
    const std::string where = options.report == "-" ? "standard output" : "\"" + options.report + "\"";
    std::cerr << "zorbelin: cannot write the report to " << where
              << (error != 0 ? std::string(" (") + std::strerror(error) + ")" : std::string()) << '\n';
    return 2;
  }
  return 0;
}

// Only a DataError becomes a false result; other exceptions pass through to the caller.
bool load_scene_reporting(World& world, const std::string& name) {
  try {
    world.load_scene_now(name);
    return true;
  } catch (const DataError& e) {
    std::cerr << "zorbelin: " << e.what() << '\n';
    world.log().write("scene '" + name + "' did not load: " + e.what());
    return false;
  }
}

int run_app(int argc, char** argv, const GameHooks& hooks) {
  AppOptions options;
  std::vector<std::string> sets;
  CLI::App cli{"Zorbelin: a physics puzzle shooter. Drag to aim, lift to fire.", "zorbelin"};
  cli.add_flag("--headless", options.headless, "Run without a window or audio device (tests, tools)");
  cli.add_option("--scene", options.scene, "Start this scene (\"Level\": menu, \"Game\": level)");
  // Numbers are read here rather than by CLI11, which takes "0x5", "+3" and " 5" for 5, "nan" for
  // seconds, and prints its ranges in floating point.
  std::string level_text, seconds_text;
  const std::string level_range =
      "1" + (hooks.level_count > 0 ? " to " + std::to_string(hooks.level_count) : std::string(" or more"));
  cli.add_option("--level", level_text,
                 "Play level N (" + level_range + "; sets the level the level scene plays and starts it)")
      ->type_name("N");
  CLI::Option* script_option =
      cli.add_option("--script", options.script, "Play this script of timed pointer commands (headless)");
  const std::string seconds_range = "0 to " + std::to_string(static_cast<int>(kMaxHeadlessSeconds));
  cli.add_option("--seconds", seconds_text, "Stop after S seconds of game time (" + seconds_range + ")")
      ->type_name("S");
  CLI::Option* report_option = cli.add_option(
      "--report", options.report, "Write the run's JSON report to FILE, or - for standard output");
  CLI::Option* prefs_option =
      cli.add_option("--prefs", options.prefs, "Use FILE as the preference store instead of the user's");
  cli.add_option("--set", sets, "Write KEY=VALUE into the store before the scene starts (repeatable)")
      ->type_name("KEY=VALUE");
  CLI::Option* screenshot_option = cli.add_option("--screenshot", options.screenshot,
                                                  "Save the frame after --seconds as a PNG, then quit");
  cli.add_option("--record", options.record,
                 "Window: write what the player does as a script that replays the attempt headless");
  cli.add_flag("--tree", options.tree, "Add every object of the scene to the report");
  cli.add_flag("--verbose", options.verbose, "Echo the debug log to standard error");
  cli.add_option("--data", options.data_dir, "Read the game's data files from DIR");
  cli.add_option("--config-dir", options.config_dir,
                 "Remember the window's size in DIR (default: beside --prefs, else the user data folder)")
      ->type_name("DIR");
  std::string now_text;
  cli.add_option("--now", now_text,
                 std::string("Headless: the wall clock the services see starts at TIME (default ") +
                     WallClock::kDefaultVirtualStart +
                     ") and moves with the frames; the reminder commands' time now")
      ->type_name("TIME");
  cli.add_flag("--reminders", options.list_reminders, "List the pending return reminders and quit");
  cli.add_flag("--deliver-reminders", options.deliver_reminders,
               "Post the reminders that are due as desktop notifications and quit (a timer runs this)");
  cli.add_flag("--from-reminder", options.from_reminder,
               "The game was started by tapping a reminder (the reminder does this)");
  std::string window_size;
  cli.add_option("--window", window_size,
                 "Window size WxH (also for a screenshot; headless: the view's size)")
      ->type_name("WxH");
  if (std::string missing = option_missing_its_value(cli, argc, argv); !missing.empty()) {
    std::cerr << "zorbelin: " << missing << "\n(see zorbelin --help)\n";
    return 2;
  }
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    std::cout << cli.help();
    return 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << "zorbelin: " << e.what() << "\n(see zorbelin --help)\n";
    return 2;
  }
  // Given empty, these would read as not given at all: no report, no picture, the player's own store.
  for (const CLI::Option* named_file : {report_option, prefs_option, screenshot_option}) {
    if (named_file->count() > 0 && named_file->as<std::string>().empty()) {
      std::cerr << "zorbelin: " << named_file->get_name() << " \"\": expected a file name\n";
      return 2;
    }
  }
  auto bad = [](const std::string& option, const std::string& value, const std::string& expected) {
    std::cerr << "zorbelin: " << option << " \"" << excerpt(value) << "\": expected " << expected << '\n';
    return 2;
  };
  if (cli.count("--level")) {
    auto level = parse_count(level_text);
    if (!level || *level < 1 || (hooks.level_count > 0 && *level > hooks.level_count))
      return bad("--level", level_text, "a level number from " + level_range);
    options.level = static_cast<int>(*level);
  }
  if (cli.count("--seconds")) {
    options.seconds = parse_seconds(seconds_text);
    if (!options.seconds) return bad("--seconds", seconds_text, "seconds from " + seconds_range);
  }
  if (script_option->count() && options.script.empty())
    return bad("--script", "", "the name of a script file");
  if (cli.count("--config-dir") && options.config_dir.empty()) return bad("--config-dir", "", "a folder");
  for (auto& s : sets) {
    std::pair<std::string, int> kv;
    if (!parse_set(s, kv)) return bad("--set", s, "KEY=INTEGER");
    options.sets.push_back(kv);
  }
  if (!window_size.empty()) {
    options.window = parse_window_size(window_size);
    if (!options.window)
      return bad("--window", window_size,
                 "WIDTHxHEIGHT, at least " + std::to_string(kMinWindowWidth) + "x" +
                     std::to_string(kMinWindowHeight));
  }
  if (!now_text.empty()) {
    options.now = WallClock::parse(now_text);
    if (!options.now) return bad("--now", now_text, "a time like 2026-12-24T18:30:00Z");
  }
  if (!options.screenshot.empty() && options.headless) {
    std::cerr << "zorbelin: --screenshot needs a window; leave out --headless\n";
    return 2;
  }
  if (!options.screenshot.empty() && !options.seconds) options.seconds = 1.0;
  if (!options.record.empty() && options.headless) {
    std::cerr << "zorbelin: --record writes down a window's play; leave out --headless\n";
    return 2;
  }
  if (!options.data_dir.empty()) Resources::get().set_root(options.data_dir);

  if (options.list_reminders && options.deliver_reminders) {
    std::cerr << "zorbelin: --reminders and --deliver-reminders: choose one\n";
    return 2;
  }
  const std::filesystem::path prefs_path =
      options.prefs.empty() ? default_prefs_path() : std::filesystem::path(options.prefs);
  // A folder, device or FIFO given as the store is refused; in a window the store plays from memory,
  // and the game's other files go to the user's own folder rather than beside that path.
  const std::string prefs_refused = PrefStore::unusable_reason(prefs_path);
  if (!prefs_refused.empty() && (options.headless || options.list_reminders || options.deliver_reminders)) {
    std::cerr << "zorbelin: cannot keep the preferences in \"" << prefs_path.string()
              << "\": " << prefs_refused << '\n';
    return 2;
  }
  const std::filesystem::path user_folder =
      prefs_refused.empty() ? prefs_path.parent_path() : default_prefs_path().parent_path();
  // The reminder schedule lives beside the store; neither command opens a scene or the store itself.
  // Their wall clock is the real one unless --now says otherwise.
  if (options.list_reminders || options.deliver_reminders) {
    if (options.now)
      WallClock::use_virtual(*options.now);
    else
      WallClock::use_real();
    const DesktopServices desktop{options, user_folder};
    return options.list_reminders ? list_desktop_reminders(desktop, std::cout)
                                  : deliver_desktop_reminders(desktop, std::cout);
  }

  // Headless runs touch neither the audio device nor the display, and their services see a clock that
  // moves with the frames.
  if (options.headless) Audio::set_enabled(false);
  if (options.headless) {
    WallClock::use_virtual(options.now.value_or(*WallClock::parse(WallClock::kDefaultVirtualStart)));
  } else if (!options.record.empty()) {
    // A recorded attempt runs on the frames' clock from a whole second of real time, which its replay
    // is given, so that adverts and the network answer on the same frames there.
    WallClock::use_real();
    WallClock::use_virtual(std::floor(WallClock::now()));
  } else {
    WallClock::use_real();
  }
  // A screenshot is a picture: nothing to hear.
  if (!options.screenshot.empty()) Audio::set_enabled(false);
  // Still one thread: the store starts its own below.
  if (!options.headless) Display::prepare_process();

  World world;
  World::set_current(&world);
  world.log().set_echo(options.verbose);
  PrefStore prefs(prefs_path, [&](const std::string& line) {
    std::cerr << "zorbelin: " << line << '\n';
    world.log().write(line);
  });
  world.set_prefs(&prefs);
  // The store closes before the world: whatever the world's objects do as they go, they find no store
  // rather than a closed one.
  struct DetachPrefs {
    World& world;
    ~DetachPrefs() { world.set_prefs(nullptr); }
  } detach_prefs{world};
  // What the script says the store holds, then the command line's own values over it.
  if (!options.script.empty()) {
    try {
      for (auto& [k, v] : Script::load(options.script).sets) prefs.set_int(k, v);
    } catch (const ScriptError& e) {
      std::cerr << "zorbelin: " << e.what() << '\n';
      return 2;
    }
  }
  for (auto& [k, v] : options.sets) prefs.set_int(k, v);
  prefs.commit();

  world.set_scene_builder(build_scene_file);
  // The desktop's own services, before anything of the game calls them.
  const DesktopServices desktop{options, user_folder};
  install_desktop_ads(desktop);
  install_desktop_analytics(desktop);
  install_desktop_notifications(desktop);
  if (hooks.install) hooks.install(world);
  if (options.level && hooks.set_level) hooks.set_level(*options.level);
  std::string scene = options.scene;
  if (scene.empty()) scene = options.level ? hooks.level_scene : hooks.default_scene;

  int status;
  if (options.headless) {
    if (options.window) {
      Viewport& view = Input::of(world).viewport();
      view.width = options.window->first;
      view.height = options.window->second;
    }
    if (!load_scene_reporting(world, scene)) return 2;
    status = run_headless(world, prefs, options, hooks);
  } else {
    status = run_windowed(world, prefs, options, hooks, scene);
  }
  prefs.commit();
  World::set_current(nullptr);
  return status;
}

}  // namespace engine
