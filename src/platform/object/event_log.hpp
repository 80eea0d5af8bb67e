// The debug log and the time-stamped event list that headless reports carry.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
// Reports keep keys in the order they were written.
using Json = nlohmann::ordered_json;
}  // namespace engine

namespace engine {

class DebugLog {
 public:
  void write(std::string line);
  const std::vector<std::string>& lines() const { return lines_; }
  // Echo every line to stderr as it is written (--verbose, and windowed debug builds).
  void set_echo(bool echo) { echo_ = echo; }
  void clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
  bool echo_ = false;
};

class EventLog {
 public:
  // `fields` must be a JSON object; "t" (scene time), "frame" (the scene's frame) and "type" are
  // added in front.
  void add(double t, std::int64_t frame, std::string type, Json fields = Json::object());
  const Json& events() const { return events_; }
  void clear() { events_ = Json::array(); }

 private:
  Json events_ = Json::array();
};

}  // namespace engine
