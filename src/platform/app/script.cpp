#include "platform/app/script.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/input/input.hpp"
#include "platform/object/world.hpp"
#include "platform/ui/screen_point.hpp"

namespace engine {

namespace {

constexpr double kTimeEpsilon = 1e-7;

bool parse_number(const std::string& s, double& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end;
}

// `set KEY VALUE`: the key is one word or a quoted text ("Level Tesla"), the value an integer.
template <class Fail>
std::pair<std::string, int> parse_set(const std::string& raw, const Fail& fail) {
  std::size_t i = raw.find("set") + 3;
  auto skip = [&] {
    while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t')) ++i;
  };
  skip();
  std::string key;
  if (i < raw.size() && raw[i] == '"') {
    std::size_t close = raw.find('"', i + 1);
    if (close == std::string::npos) fail("the key's quote is not closed");
    key = raw.substr(i + 1, close - i - 1);
    i = close + 1;
  } else {
    while (i < raw.size() && raw[i] != ' ' && raw[i] != '\t') key += raw[i++];
  }
  skip();
  std::string value;
  while (i < raw.size() && raw[i] != ' ' && raw[i] != '\t') value += raw[i++];
  skip();
  int v = 0;
  auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
  if (key.empty() || value.empty() || ec != std::errc() || p != value.data() + value.size() || i < raw.size())
    fail("expected 'set KEY INTEGER' (a key with spaces in quotes)");
  return {key, v};
}

}  // namespace

// Deep enough for any journey; a script that includes itself stops here.
constexpr int kMaxIncludeDepth = 8;

Script Script::parse(const std::string& text, const std::string& file, int depth) {
  Script script;
  script.file = file;
  std::istringstream in(text);
  std::string raw;
  int line = 0;
  while (std::getline(in, raw)) {
    ++line;
    if (auto hash = raw.find('#'); hash != std::string::npos) {
      // "#" starts a comment unless it is a child index inside a target ("item/#1").
      if (hash == 0 || raw[hash - 1] == ' ' || raw[hash - 1] == '\t') raw.erase(hash);
    }
    std::istringstream words(raw);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    auto fail = [&](const std::string& what) { throw ScriptError(file, line, what); };
    if (w[0] == "set") {
      script.sets.push_back(parse_set(raw, fail));
      continue;
    }
    if (w[0] == "include") {
      // The rest of the line names the file, relative to this one; quotes are optional.
      std::string name = raw.substr(raw.find("include") + 7);
      name.erase(0, name.find_first_not_of(" \t"));
      name.erase(name.find_last_not_of(" \t\r") + 1);
      if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        name = name.substr(1, name.size() - 2);
      if (name.empty()) fail("expected 'include FILE'");
      if (depth >= kMaxIncludeDepth) fail("includes nest too deep (does a script include itself?)");
      std::filesystem::path included = std::filesystem::path(file).parent_path() / name;
      if (!std::filesystem::is_regular_file(included)) fail("cannot read the included script '" + name + "'");
      Script part = load(included, depth + 1);
      if (!part.section_scenes.empty()) fail("an included script cannot have 'scene' parts of its own");
      for (ScriptCommand& c : part.commands) {
        if (c.kind == ScriptCommand::Kind::End) continue;
        c.section = static_cast<int>(script.section_scenes.size());
        script.commands.push_back(std::move(c));
      }
      continue;
    }
    if (w[0] == "scene") {
      if (w.size() != 2) fail("expected 'scene NAME'");
      script.section_scenes.push_back(w[1]);
      continue;
    }
    if (w[0] != "at") fail("expected 'at TIME COMMAND', got '" + w[0] + "'");
    if (w.size() < 3) fail("expected 'at TIME COMMAND'");
    ScriptCommand c;
    c.line = line;
    c.section = static_cast<int>(script.section_scenes.size());
    c.file = file;
    if (!parse_number(w[1], c.at) || c.at < 0) fail("'" + w[1] + "' is not a time in seconds");
    const std::string& cmd = w[2];
    auto args = w.size() - 3;
    if (cmd == "up" && args == 2) {
      // A release at a point of its own (recorded attempts write where the pointer let go).
      double x, y;
      if (!parse_number(w[3], x) || !parse_number(w[4], y)) fail("up takes nothing or two numbers: X Y");
      c.kind = ScriptCommand::Kind::Up;
      c.point = {static_cast<float>(x), static_cast<float>(y)};
      c.has_point = true;
    } else if (cmd == "down" || cmd == "move") {
      double x, y;
      if (args != 2 || !parse_number(w[3], x) || !parse_number(w[4], y))
        fail(cmd + " needs two numbers: X Y");
      c.kind = cmd == "down" ? ScriptCommand::Kind::Down : ScriptCommand::Kind::Move;
      c.point = {static_cast<float>(x), static_cast<float>(y)};
    } else if (cmd == "wheel") {
      double x = 0, y = 0;
      bool ok =
          args == 1 ? parse_number(w[3], y) : args == 2 && parse_number(w[3], x) && parse_number(w[4], y);
      if (!ok) fail("wheel needs one number (notches, up positive) or two: X Y");
      c.kind = ScriptCommand::Kind::Wheel;
      c.point = {static_cast<float>(x), static_cast<float>(y)};
    } else if (cmd == "up" || cmd == "end") {
      if (args != 0)
        fail(cmd == "up" ? "up takes nothing or two numbers: X Y" : "end takes nothing after it");
      c.kind = cmd == "up" ? ScriptCommand::Kind::Up : ScriptCommand::Kind::End;
    } else if (cmd == "click" || cmd == "key") {
      if (args < 1) fail(cmd + " needs a " + (cmd == "click" ? "target" : "key name"));
      // Object names may contain spaces ("Panel Mission Complete"): the rest of the line is the target.
      std::string rest;
      for (std::size_t i = 3; i < w.size(); ++i) rest += (i > 3 ? " " : "") + w[i];
      c.kind = cmd == "click" ? ScriptCommand::Kind::Click : ScriptCommand::Kind::Key;
      c.target = rest;
    } else {
      fail("unknown command '" + cmd + "' (down, move, up, click, key, wheel, end)");
    }
    script.commands.push_back(std::move(c));
  }
  std::stable_sort(script.commands.begin(), script.commands.end(),
                   [](const ScriptCommand& a, const ScriptCommand& b) {
                     return a.section != b.section ? a.section < b.section : a.at < b.at;
                   });
  return script;
}

Script Script::load(const std::filesystem::path& path, int depth) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScriptError(path.string(), 0, "cannot read the script");
  std::stringstream ss;
  ss << in.rdbuf();
  return parse(ss.str(), path.string(), depth);
}

GameObject* find_target(World& world, const std::string& target) {
  if (!target.empty() && target.front() == '/') return world.find_path(target);
  auto slash = target.find('/');
  GameObject* first = world.find_by_name(target.substr(0, slash));
  if (!first || slash == std::string::npos) return first;
  return first->find(std::string_view(target).substr(slash + 1));
}

bool ScriptPlayer::feed(World& world, double now) {
  Input& input = Input::of(world);
  if (release_pending_) {
    input.queue({PointerEvent::Kind::Up, release_point_});
    release_pending_ = false;
  }
  while (next_ < script_.commands.size()) {
    const ScriptCommand& c = script_.commands[next_];
    if (c.section != section_) {
      // The part before ran out: wait for its scene to load, then time from that scene's first frame.
      if (loads_when_done_ < 0) loads_when_done_ = world.scene_loads();
      const std::string& scene = script_.section_scenes[c.section - 1];
      if (world.scene_loads() <= loads_when_done_ || world.scene_name() != scene) break;
      section_ = c.section;
      section_start_ = now;
      loads_when_done_ = -1;
    }
    if (c.at + section_start_ > now + kTimeEpsilon) break;
    // A click's release goes out next frame; whatever follows it waits for that.
    if (release_pending_) break;
    ++next_;
    const Viewport& vp = input.viewport();
    switch (c.kind) {
      case ScriptCommand::Kind::Down:
        input.queue({PointerEvent::Kind::Down, vp.world_to_screen(c.point)});
        break;
      case ScriptCommand::Kind::Move:
        input.queue({PointerEvent::Kind::Move, vp.world_to_screen(c.point)});
        break;
      case ScriptCommand::Kind::Up:
        input.queue(
            {PointerEvent::Kind::Up, c.has_point ? vp.world_to_screen(c.point) : input.screen_position()});
        break;
      case ScriptCommand::Kind::Key:
        input.queue_key(c.target);
        break;
      case ScriptCommand::Kind::Wheel:
        input.queue_wheel(c.point);
        break;
      case ScriptCommand::Kind::Click: {
        GameObject* o = find_target(world, c.target);
        if (!o || !o->active_in_hierarchy())
          throw ScriptError(c.file, c.line, "click target '" + c.target + "' names no active object");
        auto p = screen_point_of(*o);
        if (!p) throw ScriptError(c.file, c.line, "click target '" + c.target + "' is not on screen");
        input.queue({PointerEvent::Kind::Down, *p});
        release_pending_ = true;
        release_point_ = *p;
        break;
      }
      case ScriptCommand::Kind::End:
        return false;
    }
  }
  return true;
}

}  // namespace engine
