#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/prefs/sqlite_handles.hpp"

namespace engine {

// The saved progress: string keys to 32-bit integers, in one SQLite file in WAL mode.
//
// Reads come from memory. Each write is its own transaction, appended to the WAL without fsync, so
// it survives the process being killed as soon as set_int returns; commit() at the end of a frame
// then syncs once so the frame's writes also survive a power cut.
class PrefStore {
 public:
  // Opens or creates the store at `path` (parent folders created). `on_problem` receives one clear
  // line when the file was corrupt or unreadable; the file (and its -wal/-shm) is then moved aside as
  // "<path>.corrupt" and a fresh store is started, so play goes on from defaults. If even a fresh
  // file can't be made (read-only folder, say), the store keeps working in memory and says so once.
  // Without `on_problem` those lines go to stderr.
  explicit PrefStore(std::filesystem::path path, std::function<void(const std::string&)> on_problem = {});
  ~PrefStore();  // commits

  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  int get_int(std::string_view key, int default_value) const;
  void set_int(std::string_view key, int value);
  // Called by the frame loop at the end of every frame: makes this frame's writes durable.
  void commit();
  // Every key with its value, sorted by key bytes, for reports (inside a sandbox: the sandbox's).
  std::vector<std::pair<std::string, int>> entries() const;

  // A sandbox over the store: while it is on, reads see only `seed` and what was written since, and
  // nothing reaches the file. Ending it drops all of that, so the saved progress is as it was before.
  void begin_sandbox(std::map<std::string, int, std::less<>> seed);
  void end_sandbox();
  bool sandboxed() const { return sandboxed_; }
  const std::filesystem::path& path() const;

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
  std::string move_aside();
  bool write_row(const std::string& key, int value);
  void sync_wal();
  void report(std::string line) const;
  std::string quoted_path() const;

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
  bool sync_trouble_reported_ = false;
  int wal_frames_ = 0;
};

}  // namespace engine
