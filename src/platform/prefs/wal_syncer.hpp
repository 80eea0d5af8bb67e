#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/prefs/sqlite_handles.hpp"
#include "platform/prefs/write_log.hpp"

namespace engine {

// Writes a store's changes into its file and makes them durable, away from the frame. The frame's
// writes are already safe from a killed process when they reach this thread (in the store's write
// log, or in the WAL when the store writes its file itself); what is left is the SQLite transaction
// and the fsync that carries them through a power cut, and on a busy disk those take milliseconds.
// This thread does both, on a connection of its own, so that the main thread never waits for the
// disk nor for one of SQLite's locks.
//
// Each request is picked up at once: a write is durable within the time of two syncs (the one in
// progress when it was asked for, then its own). Writes the file refuses (another program holding
// it, a full disk) are kept and tried again every 100 ms.
class WalSyncer {
 public:
  // Writes one key's value, as the store's connection does too when it writes its file itself.
  static constexpr const char* kUpsert =
      "INSERT INTO prefs (key, value) VALUES (?1, ?2)"
      " ON CONFLICT (key) DO UPDATE SET value = excluded.value";

  explicit WalSyncer(std::filesystem::path path);
  ~WalSyncer();  // makes everything asked for durable (or tries once more), then stops the thread

  WalSyncer(const WalSyncer&) = delete;
  WalSyncer& operator=(const WalSyncer&) = delete;

  // Never blocks on the disk. `writes` (in order) are written into the file and synced; `through` is
  // the write log's sequence number of the last of them. `wal_frames` is the WAL's length after the
  // caller's own newest write: once the WAL is long, the sync is a checkpoint, which syncs the WAL and
  // then copies it back into the main file.
  void request(std::vector<WriteLog::Entry> writes, std::uint64_t through, int wal_frames);
  // Blocks until everything asked for so far is durable, or has been tried and refused.
  void flush();
  // The write log's sequence number through which every handed-over write is durable.
  std::uint64_t durable_through() const { return durable_through_.load(std::memory_order_acquire); }

  struct Problem {
    std::string error;
    // Writing the changes into the file failed (else only their sync): how many keys wait, and one.
    std::size_t unsaved_keys = 0;
    std::string unsaved_key;
  };
  // A problem the thread met since the last call, once per kind, for the main thread to report.
  std::optional<Problem> take_problem();

 private:
  void run();
  // Returns an SQLite result code.
  int save_unsaved();
  int sync_once(int wal_frames);
  int open_connection();

  std::filesystem::path path_;
  // Used by the thread only.
  SqliteDb db_;
  SqliteStmt upsert_;
  std::map<std::string, int, std::less<>> unsaved_;
  int own_wal_frames_ = 0;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::uint64_t requested_ = 0;
  std::uint64_t completed_ = 0;
  std::vector<WriteLog::Entry> queued_;
  std::uint64_t queued_through_ = 0;
  int wal_frames_ = 0;
  bool stopping_ = false;
  std::optional<Problem> problem_;
  bool save_problem_reported_ = false;
  bool sync_problem_reported_ = false;
  std::atomic<std::uint64_t> durable_through_{0};
  std::thread thread_;  // last: starts once everything above exists
};

}  // namespace engine
