#include "platform/object/event_log.hpp"

#include <cmath>
#include <iostream>

namespace engine {

void DebugLog::write(std::string line) {
  if (echo_) std::cerr << line << '\n';
  lines_.push_back(std::move(line));
}

void EventLog::add(double t, std::int64_t frame, std::string type, Json fields) {
  Json e = Json::object();
  // Frame times are sums of 1/60 s; four decimals keep reports readable and stable.
  e["t"] = std::round(t * 10000.0) / 10000.0;
  e["frame"] = frame;
  e["type"] = std::move(type);
  for (auto& [k, v] : fields.items()) e[k] = v;
  events_.push_back(std::move(e));
}

}  // namespace engine
