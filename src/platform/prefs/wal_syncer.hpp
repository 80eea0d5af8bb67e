#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/prefs/sqlite_handles.hpp"

namespace engine {

// Makes a store's WAL durable away from the frame. The frame's writes are already in the OS's hands
// when they return (so a killed process keeps them); what is left is the fsync that carries them
// through a power cut, and on a busy disk that takes milliseconds. This thread does it, on a
// connection of its own, so that the main thread never waits for the disk.
//
// Each request is picked up at once: a write is durable within the time of two syncs (the one in
// progress when it was asked for, then its own).
class WalSyncer {
 public:
  explicit WalSyncer(std::filesystem::path path);
  ~WalSyncer();  // makes everything asked for durable, then stops the thread

  WalSyncer(const WalSyncer&) = delete;
  WalSyncer& operator=(const WalSyncer&) = delete;

  // Never blocks on the disk. `wal_frames` is the WAL's length after the newest write: once it is long,
  // the sync is a checkpoint, which syncs the WAL and then copies it back into the main file.
  void request(int wal_frames);
  // Blocks until everything asked for so far is durable.
  void flush();
  // A problem the thread met since the last call, once per kind, for the main thread to report.
  std::optional<std::string> take_problem();

 private:
  void run();
  // Returns an SQLite result code.
  int sync_once(int wal_frames);
  int open_connection();

  std::filesystem::path path_;
  SqliteDb db_;  // used by the thread only

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::uint64_t requested_ = 0;
  std::uint64_t completed_ = 0;
  int wal_frames_ = 0;
  bool stopping_ = false;
  std::optional<std::string> problem_;
  bool problem_reported_ = false;
  std::thread thread_;  // last: starts once everything above exists
};

}  // namespace engine
