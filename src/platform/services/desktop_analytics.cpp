/*
 * Appends activations and events as JSON lines to a local file, and mirrors them, along with the
 * initialisation steps, as "service" events on the current world if there is one. Writing to the
 * file needs neither a world nor a finished initialize(). With a world, initialize() queues its
 * completion on a system that runs it at a later sample_input(); without one it completes at once.
 * The queued call and the hide-and-show listener hold weak pointers to one shared state, so they
 * do nothing once the backend is gone.
 */
#include "platform/services/desktop_analytics.hpp"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <random>
#include <system_error>
#include <vector>

#include "platform/object/world.hpp"
#include "platform/services/desktop_services.hpp"
#include "platform/time/wall_clock.hpp"

namespace engine {

namespace {

// The same "service" report event the recording backend writes for each call.
void record(const char* call, Json extra = Json::object()) {
  World* w = World::current();
  if (!w) return;
  Json fields{{"name", "analytics"}, {"call", call}};
  // An extra field called "name" or "call" would replace the one set above, which is why
  // log_event() passes its name as "event".
  for (auto& [k, v] : extra.items()) fields[k] = v;
  w->emit("service", std::move(fields));
}

void log_line(const std::string& line) {
  std::cerr << "zorbelin: " << line << '\n';
  if (World* w = World::current()) w->log().write(line);
}

}  // namespace

struct DesktopAnalytics::State {
  DesktopAnalytics* owner = nullptr;
  std::function<void()> on_ready;
  std::function<void(bool)> on_shown;
};

namespace {

// Hands finished initialisations back on the main loop, one frame after they were asked for.
class AnalyticsCallbacks : public System {
 public:
  explicit AnalyticsCallbacks(World&) {}
  std::vector<std::function<void()>> calls;

  void sample_input() override {
    // Taken out before running: a callback that queues another call adds to the emptied list, not
    // the one being looped over.
    auto now = std::move(calls);
    calls.clear();
    for (auto& c : now) c();
  }
};

}  // namespace

DesktopAnalytics::DesktopAnalytics(std::filesystem::path folder, std::string run_id)
    : folder_(folder.empty() ? std::filesystem::path(".") : std::move(folder)),
      run_id_(std::move(run_id)),
      state_(std::make_shared<State>()) {
  state_->owner = this;
  std::weak_ptr<State> weak = state_;
  Services::on_game_hidden([weak](bool hidden) {
    if (auto s = weak.lock())
      if (s->on_shown) s->on_shown(!hidden);
  });
}

DesktopAnalytics::~DesktopAnalytics() {
  state_->owner = nullptr;
}

std::string DesktopAnalytics::new_run_id() {
  std::random_device rd;
  std::uint64_t v = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
  // 16 hex digits, zero-padded, and the terminating null.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

void DesktopAnalytics::initialize(std::function<void()> on_ready, std::function<void(bool)> on_shown) {
  record("initialize");
  state_->on_ready = std::move(on_ready);
  state_->on_shown = std::move(on_shown);
  if (initialized_) {
    if (state_->on_ready) state_->on_ready();
    return;
  }
  World* w = World::current();
  if (!w) {
    finish_initialize();
    return;
  }
  std::weak_ptr<State> weak = state_;
  w->system<AnalyticsCallbacks>().calls.push_back([weak] {
    if (auto s = weak.lock())
      if (s->owner) s->owner->finish_initialize();
  });
}

void DesktopAnalytics::finish_initialize() {
  // Two initialize() calls before the first completes queue two completions; the second stops
  // here, so on_ready, the latest one given, runs once.
  if (initialized_) return;
  initialized_ = true;
  record("initialized");
  if (state_->on_ready) state_->on_ready();
}

void DesktopAnalytics::activate_app() {
  record("activate_app");
  append("activate_app", nullptr);
}

void DesktopAnalytics::log_event(const std::string& name) {
  record("log_event", {{"event", name}});
  append("event", &name);
}

void DesktopAnalytics::append(const char* kind, const std::string* name) {
  const double seconds = WallClock::now();
  Json line{{"kind", kind}};
  if (name) line["name"] = *name;
  line["time"] = WallClock::format(seconds);
  // Milliseconds are plenty and keep the lines short and stable.
  line["seconds"] = std::round(seconds * 1000.0) / 1000.0;
  line["run"] = run_id_;
  const std::string text = line.dump() + "\n";

  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  const auto path = file();
  const auto size = std::filesystem::file_size(path, ec);
  // With 1048500 bytes on file, a 76-byte line still fits and a 77-byte one rotates. A missing
  // file sets ec and an empty one is never rotated, so an oversized line is still written.
  if (!ec && size > 0 && size + text.size() > kRotateBytes) {
    std::filesystem::rename(path, previous_file(), ec);
    if (ec) std::filesystem::remove(path, ec);
  }

  bool ok = false;
  if (std::FILE* f = std::fopen(path.c_str(), "ab")) {
    ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // The call comes before `&& ok` so that it runs even after a failed write; the same order
    // below ensures the file is closed.
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
  }
  // Logged for the first failure only; later events still try to write.
  if (!ok && !write_failed_) {
    log_line("analytics: cannot write " + path.string() + ": analytics events are not being saved");
  }
  if (!ok) write_failed_ = true;
}

void install_desktop_analytics(const DesktopServices& desktop) {
  Services::install(nullptr, std::make_unique<DesktopAnalytics>(desktop.user_folder), nullptr, nullptr);
}

}  // namespace engine
