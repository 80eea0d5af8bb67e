#include "platform/app/attempt_recorder.hpp"

#include <charconv>
#include <cstdio>

#include "platform/input/input.hpp"
#include "platform/prefs/pref_store.hpp"
#include "platform/time/wall_clock.hpp"

namespace engine {

namespace {

// The shortest text that reads back as the same number.
template <class T>
std::string number(T v) {
  char text[40];
  auto [end, ec] = std::to_chars(text, text + sizeof text, v);
  return ec == std::errc() ? std::string(text, end) : "0";
}

// A pointer position as the script player will have it: read as a double, kept as a float.
float through_script(float v) {
  const std::string text = number(v);
  double read = 0;
  std::from_chars(text.data(), text.data() + text.size(), read);
  return static_cast<float>(read);
}

}  // namespace

AttemptRecorder::AttemptRecorder(const Start& start, const PrefStore& prefs) : path_(start.path) {
  out_.open(path_, std::ios::binary | std::ios::trunc);
  if (!out_) {
    error_ = "--record: cannot write " + path_;
    return;
  }
  const std::string size = std::to_string(start.view_width) + "x" + std::to_string(start.view_height);
  char now[32];
  std::snprintf(now, sizeof now, "%.0f", start.wall_clock);
  line("# An attempt recorded in a " + size + " window, " + WallClock::format(start.wall_clock) + ".");
  line("# Replay it from a fresh store (the set lines are the store it started from):");
  std::string replay = "#   zorbelin --headless";
  if (!start.scene_option.empty()) replay += " " + start.scene_option;
  replay += " --window " + size + " --now " + now + " --prefs NEW.db --script FILE --report -";
  line(replay);
  for (const auto& [key, value] : prefs.entries()) {
    // A key with a quote in it cannot be written as a script's set line.
    if (key.find('"') != std::string::npos || key.find('\n') != std::string::npos) {
      line("# (left out: a key the script format cannot hold)");
      continue;
    }
    line("set \"" + key + "\" " + std::to_string(value));
  }
  out_.flush();
  if (!out_) error_ = "--record: cannot write " + path_;
}

void AttemptRecorder::capture(Input& input, double t) {
  if (!out_ || finished_) return;
  const Viewport& view = input.viewport();
  const std::string at = "at " + number(t) + " ";
  bool wrote = false;
  for (PointerEvent& e : input.queued_pointer()) {
    if (e.from_game) continue;  // a demonstration's finger is not the player's
    const Vec2 exact = view.screen_to_world(e.screen);
    const Vec2 world{through_script(exact.x), through_script(exact.y)};
    e.screen = view.world_to_screen(world);
    const std::string point = number(world.x) + " " + number(world.y);
    switch (e.kind) {
      case PointerEvent::Kind::Down:
        line(at + "down " + point);
        break;
      case PointerEvent::Kind::Move:
        line(at + "move " + point);
        break;
      case PointerEvent::Kind::Up:
        line(at + "up " + point);
        break;
    }
    wrote = true;
  }
  for (const std::string& key : input.queued_keys()) {
    line(at + "key " + key);
    wrote = true;
  }
  if (const Vec2 wheel = input.queued_wheel(); wheel.x != 0 || wheel.y != 0) {
    line(at + "wheel " + number(wheel.x) + " " + number(wheel.y));
    wrote = true;
  }
  // A crash later still leaves everything up to here in the file.
  if (wrote) out_.flush();
}

void AttemptRecorder::finish(double t) {
  if (!out_ || finished_) return;
  finished_ = true;
  line("at " + number(t) + " end");
  out_.flush();
}

void AttemptRecorder::line(const std::string& text) {
  out_ << text << '\n';
}

}  // namespace engine
