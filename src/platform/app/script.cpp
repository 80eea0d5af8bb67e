#include "platform/app/script.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>

#include "platform/app/app.hpp"
#include "platform/app/excerpt.hpp"
#include "platform/input/input.hpp"
#include "platform/object/world.hpp"
#include "platform/ui/screen_point.hpp"

namespace engine {

namespace {

// The windowed loop computes `now` as a frame count times 1/60, which can land a hair below the
// time written in the script. The slack keeps such a command from slipping to the next frame.
constexpr double kTimeEpsilon = 1e-7;

// The whole word has to be a number: "1.5" passes, while "1.5s" stops before the end and is
// refused.
bool parse_number(const std::string& s, double& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end;
}

// A world coordinate or a wheel's notches: a number a float holds (no nan, no infinity).
bool parse_finite(const std::string& s, float& out) {
  double d = 0;
  if (!parse_number(s, d)) return false;
  out = static_cast<float>(d);
  return std::isfinite(out);
}

std::string in_quotes(std::string_view text) {
  std::string q(1, '\'');
  q += excerpt(text);
  q += '\'';
  return q;
}

// Lines end in "\n", "\r\n" or a lone "\r"; a UTF-8 byte order mark in front of the first is skipped.
std::vector<std::string_view> split_lines(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find_first_of("\r\n");
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    std::size_t next = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    text.remove_prefix(next);
  }
  return lines;
}

std::string key_name_list() {
  std::string list;
  for (const std::string& k : Input::key_names()) list += (list.empty() ? "" : ", ") + k;
  return list;
}

// `set KEY VALUE`: the key is one word or a quoted text ("Level Tesla"), the value an integer.
template <class Fail>
std::pair<std::string, int> parse_set(const std::string& raw, const Fail& fail) {
  // The caller has checked that the first word is "set", so the first match is the command itself
  // and not part of the key. For `set "Level Tesla" 2` the scan starts at 3, the quotes sit at 4
  // and 16, and the value is read from 18.
  std::size_t i = raw.find("set") + 3;
  auto skip = [&] {
    while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t')) ++i;
  };
  skip();
  std::string key;
  if (i < raw.size() && raw[i] == '"') {
    std::size_t close = raw.find('"', i + 1);
    // `fail` throws, so the arithmetic on `close` below never sees npos.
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
  // Text left after the value is an error too, as is an integer that does not fit an int, which
  // from_chars reports through `ec`.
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
  int line = 0;
  // Times only go forward within a part of one file (an included file's times are merged in).
  double last_at = 0;
  std::string last_at_text;
  for (std::string_view text_line : split_lines(text)) {
    ++line;
    std::string raw(text_line);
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
      std::error_code ec;
      if (!std::filesystem::is_regular_file(included, ec))
        fail("cannot read the included script " + in_quotes(name));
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
      last_at = 0;
      last_at_text.clear();
      continue;
    }
    if (w[0] != "at") fail("expected 'at TIME COMMAND', got " + in_quotes(w[0]));
    if (w.size() < 3) fail("expected 'at TIME COMMAND'");
    ScriptCommand c;
    c.line = line;
    c.section = static_cast<int>(script.section_scenes.size());
    c.file = file;
    if (!parse_number(w[1], c.at) || !(c.at >= 0 && c.at <= kMaxHeadlessSeconds))
      fail(in_quotes(w[1]) + " is not a time in seconds from 0 to " +
           std::to_string(static_cast<int>(kMaxHeadlessSeconds)));
    if (c.at < last_at)
      fail("the time " + in_quotes(w[1]) + " is before the " + in_quotes(last_at_text) +
           " of the line above it (times go forward)");
    last_at = c.at;
    last_at_text = w[1];
    const std::string& cmd = w[2];
    auto args = w.size() - 3;
    if (cmd == "up" && args == 2) {
      // A release at a point of its own (recorded attempts write where the pointer let go).
      float x, y;
      if (!parse_finite(w[3], x) || !parse_finite(w[4], y)) fail("up takes nothing or two numbers: X Y");
      c.kind = ScriptCommand::Kind::Up;
      c.point = {x, y};
      c.has_point = true;
    } else if (cmd == "down" || cmd == "move") {
      float x, y;
      if (args != 2 || !parse_finite(w[3], x) || !parse_finite(w[4], y))
        fail(cmd + " needs two numbers: X Y (world units)");
      c.kind = cmd == "down" ? ScriptCommand::Kind::Down : ScriptCommand::Kind::Move;
      c.point = {x, y};
    } else if (cmd == "wheel") {
      float x = 0, y = 0;
      bool ok =
          args == 1 ? parse_finite(w[3], y) : args == 2 && parse_finite(w[3], x) && parse_finite(w[4], y);
      if (!ok) fail("wheel needs one number (notches, up positive) or two: X Y");
      c.kind = ScriptCommand::Kind::Wheel;
      c.point = {x, y};
    } else if (cmd == "up" || cmd == "end") {
      if (args != 0)
        fail(cmd == "up" ? "up takes nothing or two numbers: X Y" : "end takes nothing after it");
      c.kind = cmd == "up" ? ScriptCommand::Kind::Up : ScriptCommand::Kind::End;
    } else if (cmd == "click" || cmd == "key") {
      if (args < 1) fail(cmd + " needs a " + (cmd == "click" ? "target" : "key name"));
      // Object names may contain spaces ("Panel Mission Complete"): the rest of the line is the target.
      std::string rest;
      for (std::size_t i = 3; i < w.size(); ++i) rest += (i > 3 ? " " : "") + w[i];
      if (cmd == "key" && !Input::is_key_name(rest))
        fail("unknown key " + in_quotes(rest) + " (" + key_name_list() + ")");
      c.kind = cmd == "click" ? ScriptCommand::Kind::Click : ScriptCommand::Kind::Key;
      c.target = rest;
    } else {
      fail("unknown command " + in_quotes(cmd) + " (down, move, up, click, key, wheel, end)");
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
  const std::string shown = path.string();
  if (shown.empty()) throw ScriptError("\"\"", 0, "expected the name of a script file");
  // Only a regular file of bounded size: a device, a pipe or a directory would never end, block
  // forever or read as nothing. Looked at before it is opened (opening a device can do things), and
  // opened without blocking in case it was swapped for a pipe in between.
  auto cannot_read = [&] {
    return ScriptError(shown, 0, std::string("cannot read the script (") + std::strerror(errno) + ")");
  };
  auto not_a_file = [&](const struct stat& st) {
    return ScriptError(shown, 0,
                       S_ISDIR(st.st_mode) ? "is a folder, not a script file"
                                           : "is not a regular file (a device or a pipe?)");
  };
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw cannot_read();
  if (!S_ISREG(st.st_mode)) throw not_a_file(st);
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw cannot_read();
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (::fstat(fd, &st) != 0) throw cannot_read();
  if (!S_ISREG(st.st_mode)) throw not_a_file(st);
  const std::string too_long = "is longer than " + std::to_string(kMaxScriptBytes >> 20) + " MiB";
  if (static_cast<unsigned long long>(st.st_size) > kMaxScriptBytes) throw ScriptError(shown, 0, too_long);
  // Read one byte past the limit, in case the file grew since it was looked at.
  std::string text;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      throw ScriptError(shown, 0, std::string("cannot read the script (") + std::strerror(errno) + ")");
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    if (text.size() > kMaxScriptBytes) throw ScriptError(shown, 0, too_long);
  }
  return parse(text, shown, depth);
}

TargetLookup find_target(World& world, const std::string& target) {
  TargetLookup found;
  auto active = [](GameObject* o) { return o && o->active_in_hierarchy() ? o : nullptr; };
  if (!target.empty() && target.front() == '/') {
    found.object = active(world.find_path(target));
    return found;
  }
  auto slash = target.find('/');
  std::string_view name = std::string_view(target).substr(0, slash);
  world.visit([&](GameObject& o) {
    if (!o.active_in_hierarchy()) return false;
    if (o.name() == name) found.namesakes.push_back(&o);
    return true;
  });
  if (found.namesakes.size() != 1) return found;
  GameObject* first = found.namesakes.front();
  found.namesakes.clear();
  found.object =
      slash == std::string::npos ? first : active(first->find(std::string_view(target).substr(slash + 1)));
  return found;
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
        TargetLookup found = find_target(world, c.target);
        if (const auto& several = found.namesakes; several.size() > 1) {
          // Clicking the first of them would be a guess; the script says which by its path.
          constexpr std::size_t kListed = 4;
          std::string list;
          for (std::size_t i = 0; i < std::min(several.size(), kListed); ++i)
            list += (i ? ", " : "") + several[i]->path();
          if (several.size() > kListed) list += " and " + std::to_string(several.size() - kListed) + " more";
          throw ScriptError(c.file, c.line,
                            "click target " + in_quotes(c.target) + ": " + std::to_string(several.size()) +
                                " active objects have that name (" + list +
                                "); give the path of the one meant");
        }
        if (!found.object)
          throw ScriptError(c.file, c.line,
                            "click target " + in_quotes(c.target) + " names no active object");
        auto p = screen_point_of(*found.object);
        if (!p)
          throw ScriptError(c.file, c.line, "click target " + in_quotes(c.target) + " is not on screen");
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
