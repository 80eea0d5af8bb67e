// --record FILE: what the player does in a window, written down as a headless script as it happens,
// so that the attempt can be replayed exactly (a bug report to attach, a solution played by hand).
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace engine {

class Input;
class PrefStore;

class AttemptRecorder {
 public:
  struct Start {
    std::string path;
    std::string scene_option;  // "--level 7", "--scene Level" or empty: what the replay starts with
    int view_width = 0, view_height = 0;
    double wall_clock = 0;  // the services' clock at the first frame, whole seconds
  };
  // Writes the header and the store's values; error() is set when the file cannot be written.
  AttemptRecorder(const Start& start, const PrefStore& prefs);

  const std::string& error() const { return error_; }

  // Called before each frame with that frame's time (frames × 1/60 s, written to the last digit, so
  // that the script player places the command on that very frame): writes what is queued for it.
  // Pointer positions are rounded through the script's world coordinates first, so that the window
  // plays exactly the positions that the replay will feed.
  void capture(Input& input, double t);
  // The attempt ended before the frame at `t`; the replay ends there too.
  void finish(double t);

 private:
  void line(const std::string& text);

  std::string path_;
  std::ofstream out_;
  std::string error_;
  bool finished_ = false;
};

}  // namespace engine
