#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/prefs/sqlite_handles.hpp"
#include "platform/prefs/wal_syncer.hpp"
#include "platform/prefs/write_log.hpp"

namespace engine {

// The saved progress: string keys to 32-bit integers, in one SQLite file in WAL mode.
//
// Reads come from memory. Each write is appended to a small log beside the file (see WriteLog), so it
// survives the process being killed as soon as set_int returns; commit() at the end of a frame then
// hands the frame's writes to a background thread, which writes them into the file in one
// transaction and syncs it, so they also survive a power cut a moment later (the time of two fsyncs)
// without the frame ever waiting for the disk or for SQLite.
class PrefStore {
 public:
  // Opens or creates the store at `path` (parent folders created). `on_problem` receives one clear
  // line when the file was corrupt or unreadable; the file (and its -wal/-shm) is then moved aside as
  // "<path>.corrupt" ("<path>.corrupt.1", ".2", ... when earlier backups are there, so none is ever
  // overwritten) and a fresh store is started, so play goes on from defaults. If even a fresh file
  // can't be made (read-only folder, say), or `path` is not ours to use (see unusable_reason), the
  // store keeps working in memory and says so once, leaving the path alone. Without `on_problem`
  // those lines go to stderr.
  explicit PrefStore(std::filesystem::path path, std::function<void(const std::string&)> on_problem = {});
  ~PrefStore();  // commits and waits until everything written is durable

  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  int get_int(std::string_view key, int default_value) const;
  void set_int(std::string_view key, int value);
  // Called by the frame loop at the end of every frame: retries writes that failed and asks for this
  // frame's writes to be made durable. Never waits for the disk.
  void commit();
  // commit(), then blocks until every write so far is durable (and a long WAL checkpointed).
  void flush();
  // Every key with its value, sorted by key bytes, for reports (inside a sandbox: the sandbox's).
  std::vector<std::pair<std::string, int>> entries() const;

  // A sandbox over the store: while it is on, reads see only `seed` and what was written since, and
  // nothing reaches the file. Ending it drops all of that, so the saved progress is as it was before.
  void begin_sandbox(std::map<std::string, int, std::less<>> seed);
  void end_sandbox();
  bool sandboxed() const { return sandboxed_; }
  const std::filesystem::path& path() const;

  // The write log beside the store (see WriteLog).
  static constexpr const char* kLogSuffix = "-writes";
  // The store's own name, and the files beside it that belong to it: each `path` + suffix.
  static constexpr std::array<const char*, 4> kFileSuffixes = {"", "-wal", "-shm", kLogSuffix};

  // Why `path` can never hold a store, or an empty string. Something other than a regular file at
  // the path or at one of the files beside it (a folder, a device, a FIFO, a socket, or a symlink to
  // one) is not the game's to move aside or write over, and an empty name names nothing.
  static std::string unusable_reason(const std::filesystem::path& path);

 private:
  enum class OpenOutcome { kOpened, kCorrupt, kCannotWrite };
  struct OpenResult {
    OpenOutcome outcome;
    std::string reason;
  };

  void open();
  OpenResult try_open_file();
  OpenResult prepare_schema();
  OpenResult load_rows(sqlite3* db, std::map<std::string, int, std::less<>>& into);
  bool try_load_read_only();
  std::string move_aside(std::string& moved_to);
  bool write_row(const std::string& key, int value);
  void report_sync_trouble();
  void restart_log_if_saved();
  void report(std::string line) const;
  std::string quoted_path() const;
  std::filesystem::path log_path() const;

  std::filesystem::path path_;
  std::function<void(const std::string&)> on_problem_;
  std::map<std::string, int, std::less<>> values_;
  bool sandboxed_ = false;
  std::map<std::string, int, std::less<>> sandbox_;

  SqliteDb db_;  // null when the store lives in memory only
  SqliteStmt upsert_;
  // Keys whose last write did not reach the file; commit() tries them again.
  std::set<std::string, std::less<>> unsaved_;
  bool wrote_since_sync_ = false;
  bool write_trouble_reported_ = false;
  int wal_frames_ = 0;
  // Where each write goes first, so that it is safe from a kill without the main thread touching the
  // file; the syncer then writes it into the file. Null when another open store holds it or it cannot
  // be made: the main thread then writes into the file itself (into the WAL, as safe, only slower).
  std::unique_ptr<WriteLog> log_;
  std::vector<WriteLog::Entry> pending_;  // logged this frame, for the syncer
  bool log_trouble_reported_ = false;
  std::unique_ptr<WalSyncer> syncer_;  // started by the first commit with something to sync
};

}  // namespace engine
