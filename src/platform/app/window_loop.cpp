#include <SDL.h>

#include <iostream>
#include <memory>
#include <utility>

#include "platform/app/app.hpp"
#include "platform/app/attempt_recorder.hpp"
#include "platform/app/script.hpp"
#include "platform/audio/audio.hpp"
#include "platform/data/data_error.hpp"
#include "platform/input/input.hpp"
#include "platform/object/world.hpp"
#include "platform/prefs/pref_store.hpp"
#include "platform/render/display.hpp"
#include "platform/services/desktop_link.hpp"
#include "platform/time/wall_clock.hpp"

namespace engine {

namespace {
constexpr double kTargetFrame = 1.0 / 60.0;
}

int run_windowed(World& world, PrefStore& prefs, const AppOptions& options, const GameHooks& hooks,
                 const std::string& scene) {
  // A player in a window gets a real browser for the store link; headless runs keep recording it.
  Services::install(nullptr, nullptr, nullptr, make_desktop_link());
  // A screenshot runs on exact 1/60 s frames like a headless run, so the same scene gives the same
  // picture; so does a recorded attempt, so that its replay headless plays the same frames.
  const bool screenshot = !options.screenshot.empty();
  const bool fixed_frames = screenshot || !options.record.empty();
  const std::int64_t first_frame = world.clock().frame();
  int status = 0;
  std::unique_ptr<ScriptPlayer> player;
  std::unique_ptr<AttemptRecorder> recorder;
  bool shot_taken = false;
  std::unique_ptr<Display> display;
  const auto take_screenshot = [&] {
    std::string error;
    shot_taken = true;
    if (display->save_png(options.screenshot, error)) return;
    std::cerr << "zorbelin: cannot save the screenshot to \"" << options.screenshot << "\": " << error
              << '\n';
    status = 2;
  };
  // One frame of the game, `frames` frames into the run; false once the run is over.
  const auto play = [&](double dt, long long frames) {
    try {
      // A script plays on the frame count, as headless, so that a scripted screenshot is repeatable.
      if (player && !player->feed(world, static_cast<double>(frames) * kTargetFrame)) {
        // A script's `end` before --seconds: the picture is the frame it ended on.
        if (screenshot) take_screenshot();
        return false;
      }
      if (recorder) recorder->capture(Input::of(world), static_cast<double>(frames) * kTargetFrame);
      world.run_frame(dt);
      if (recorder) WallClock::advance(kTargetFrame);
    } catch (const ScriptError& e) {
      std::cerr << "zorbelin: " << e.what() << '\n';
      status = 2;
      return false;
    } catch (const DataError& e) {
      // A level or scene that does not load sends the player back to the menu.
      std::cerr << "zorbelin: " << e.what() << '\n';
      world.log().write(e.what());
      if (world.scene_name() == hooks.default_scene || !load_scene_reporting(world, hooks.default_scene)) {
        status = 2;
        return false;
      }
    }
    prefs.commit();
    return !world.quit_requested();
  };
  const auto load = [&] {
    return load_scene_reporting(world, scene) ||
           (scene != hooks.default_scene && load_scene_reporting(world, hooks.default_scene));
  };
  // A player's start: the scene is built and its first frame played while the renderer starts, on
  // a thread of its own (the world is the main thread's again once the display is open). A script
  // or a recording starts only once the window is up, so that its first frame sees the window's events.
  const bool ahead = options.script.empty() && options.record.empty();
  bool loaded = false, going = true;
  const auto meanwhile = [&](int width, int height) {
    Viewport& view = Input::of(world).viewport();
    view.width = width;
    view.height = height;
    loaded = load();
    if (loaded) going = play(kTargetFrame, 0);
  };
  std::string error;
  display = Display::open(options, error, ahead ? Display::Meanwhile(meanwhile) : nullptr);
  if (!display) {
    std::cerr << "zorbelin: " << error << '\n';
    return 2;
  }
  display->sync_viewport(world);
  if (!options.record.empty()) {
    AttemptRecorder::Start start;
    start.path = options.record;
    if (!options.scene.empty()) start.scene_option = "--scene " + options.scene;
    if (options.level) {
      if (!start.scene_option.empty()) start.scene_option += " ";
      start.scene_option += "--level " + std::to_string(*options.level);
    }
    const Viewport& view = Input::of(world).viewport();
    start.view_width = view.width;
    start.view_height = view.height;
    start.wall_clock = WallClock::now();
    // The store as the scene finds it: the replay's set lines.
    recorder = std::make_unique<AttemptRecorder>(start, prefs);
    if (!recorder->error().empty()) {
      std::cerr << "zorbelin: " << recorder->error() << '\n';
      return 2;
    }
  }
  if (!ahead) loaded = load();
  if (!loaded) return 2;
  try {
    if (!options.script.empty()) player = std::make_unique<ScriptPlayer>(Script::load(options.script));
  } catch (const ScriptError& e) {
    std::cerr << "zorbelin: " << e.what() << '\n';
    return 2;
  }
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  long long frames = 0;
  // The frame played while the renderer started is shown first.
  bool played = ahead;
  while (going && display->poll_events(world)) {
    Uint64 now = SDL_GetPerformanceCounter();
    double dt = fixed_frames ? kTargetFrame : std::min(Clock::kMaxFrame, (now - last) / frequency);
    last = now;
    if (!std::exchange(played, false) && !play(dt, frames)) break;
    display->render(world);
    ++frames;
    if (options.seconds && static_cast<double>(frames) * kTargetFrame + 1e-9 >= *options.seconds &&
        (screenshot || world.clock().unscaled_time() >= *options.seconds)) {
      if (screenshot) take_screenshot();
      break;
    }
    // Vsync paces the loop where the driver has it; otherwise sleep off the rest of the frame.
    double spent = (SDL_GetPerformanceCounter() - now) / frequency;
    if (!screenshot && spent < kTargetFrame - 0.002)
      SDL_Delay(static_cast<Uint32>((kTargetFrame - spent) * 1000));
  }
  // The window closed or the game quit before the picture's frame: say so rather than leave no file.
  if (screenshot && !shot_taken && status == 0) {
    std::cerr << "zorbelin: the run ended after " << frames << " frames, before the screenshot was taken; \""
              << options.screenshot << "\" was not written\n";
    status = 2;
  }
  const long long ran = world.clock().frame() - first_frame;
  if (recorder) recorder->finish(static_cast<double>(ran) * kTargetFrame);
  const double time = fixed_frames ? static_cast<double>(ran) * kTargetFrame : world.clock().unscaled_time();
  const int report_status = write_report(world, options, hooks, time, ran);
  Audio::close_device();
  return status != 0 ? status : report_status;
}

}  // namespace engine
