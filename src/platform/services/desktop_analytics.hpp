// The desktop's analytics backend: events are appended as JSON lines to analytics.jsonl in the user
// data folder, one line per event, flushed as it is written. Nothing leaves the machine. The file is
// rotated once it would pass 1 MiB; the previous one is kept as analytics.1.jsonl.
//
// A line: {"kind":"event","name":"Level_3","time":"2026-01-01T09:00:07Z","seconds":1767258007.25,"run":"…"}
// ("kind" is "activate_app" for the activation at start, which carries no name). "time" and "seconds"
// come from the services' wall clock; "run" is the same for every line of one run of the game.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/services/services.hpp"

namespace engine {

class DesktopAnalytics : public AnalyticsService {
 public:
  static constexpr std::uintmax_t kRotateBytes = 1024 * 1024;
  static constexpr const char* kFileName = "analytics.jsonl";
  static constexpr const char* kPreviousFileName = "analytics.1.jsonl";

  // An empty folder means the working folder.
  explicit DesktopAnalytics(std::filesystem::path folder, std::string run_id = new_run_id());
  ~DesktopAnalytics() override;

  bool initialized() const override { return initialized_; }
  // Finishes on a later frame of the running world, the way an SDK calls back.
  void initialize(std::function<void()> on_ready, std::function<void(bool shown)> on_shown) override;
  void activate_app() override;
  void log_event(const std::string& name) override;

  std::filesystem::path file() const { return folder_ / kFileName; }
  std::filesystem::path previous_file() const { return folder_ / kPreviousFileName; }
  const std::string& run_id() const { return run_id_; }

  static std::string new_run_id();

 private:
  void finish_initialize();
  void append(const char* kind, const std::string* name);

  std::filesystem::path folder_;
  std::string run_id_;
  bool initialized_ = false;
  // Shared with the frame hook and the hide-and-show listener, which may outlive this backend.
  struct State;
  std::shared_ptr<State> state_;
  bool write_failed_ = false;
};

}  // namespace engine
