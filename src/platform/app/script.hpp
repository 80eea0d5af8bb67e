// Headless scripts: one command per line, times in seconds since the run started.
//
//   at 0.5 down 3.2 1.5        pointer down at a world point
//   at 0.6 move 4.0 2.0
//   at 0.7 up                  (or `up X Y`: released at that point)
//   at 1.0 click /Canvas/item/bullet   press and release on a UI object (path, or name[/child|#k...])
//   at 2.0 key back            one of the key names a window reports (Input::key_names)
//   at 2.5 wheel -1            the mouse wheel turned one notch towards the user (0 X Y for both axes)
//   at 9.0 end
//   include "Level 1.txt"      another script's timed commands, here (its `set` lines and its `end` left out)
//   scene Game                 the times below count from the next load of the scene "Game" (a journey
//                              through several scenes, each part timed like a script of its own)
//   set "Level Tesla" 2        a store value the script needs, written before the scene starts
//   set tutorial1 1
#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/math/vec.hpp"

namespace engine {

class World;

class ScriptError : public std::runtime_error {
 public:
  // Line 0: the file as a whole.
  ScriptError(const std::string& file, int line, const std::string& what)
      : std::runtime_error(message(file, line, what)), line_(line) {}
  int line() const { return line_; }

 private:
  static std::string message(const std::string& file, int line, const std::string& what) {
    std::string m = file;
    if (line > 0) m.append(":").append(std::to_string(line));
    return m.append(": ").append(what);
  }

  int line_;
};

struct ScriptCommand {
  enum class Kind { Down, Move, Up, Click, Key, Wheel, End } kind;
  int line = 0;
  double at = 0;
  Vec2 point;              // down, move, an up with a point; the wheel's notches (x, y)
  bool has_point = false;  // an up given where it lets go
  std::string target;      // click target, key name
  int section = 0;         // which `scene` part of the script it belongs to; 0 before the first
  std::string file;        // the script file it came from (an included one, or the script itself)
};

// The most a script file may hold; a longer one (or something that never ends, like a device) is refused.
inline constexpr std::size_t kMaxScriptBytes = 16u << 20;

struct Script {
  std::string file;
  std::vector<ScriptCommand> commands;            // in time order; lines with equal times keep their order
  std::vector<std::pair<std::string, int>> sets;  // in file order
  // The scene each part after the first waits for: section k's name is section_scenes[k - 1].
  std::vector<std::string> section_scenes;
  static Script parse(const std::string& text, const std::string& file, int depth = 0);
  static Script load(const std::filesystem::path& path, int depth = 0);
};

// Feeds a script into the world's input, frame by frame.
class ScriptPlayer {
 public:
  explicit ScriptPlayer(Script script) : script_(std::move(script)) {}
  // Queues every command due at `now` (seconds since the run started; a `scene` part's times count from
  // the first frame of the scene it waits for). Throws ScriptError when a
  // click target names nothing. Returns false once an `end` command was reached.
  bool feed(World& world, double now);
  bool finished() const { return next_ >= script_.commands.size() && !release_pending_; }
  double last_time() const { return script_.commands.empty() ? 0 : script_.commands.back().at; }

 private:
  Script script_;
  std::size_t next_ = 0;
  bool release_pending_ = false;
  Vec2 release_point_;
  int section_ = 0;
  double section_start_ = 0;
  // The scene loads counted when the current part ran out; the next part waits for a later one.
  int loads_when_done_ = -1;
};

// A click target: an absolute path, or the name of an active object followed by optional "/child" or
// "/#k" segments. A bare name that several active objects carry names none of them: `object` stays
// null and `namesakes` lists them in scene order.
class GameObject;
struct TargetLookup {
  GameObject* object = nullptr;  // active, or null
  std::vector<GameObject*> namesakes;
};
TargetLookup find_target(World& world, const std::string& target);

}  // namespace engine
