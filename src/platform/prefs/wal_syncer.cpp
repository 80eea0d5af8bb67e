#include "platform/prefs/wal_syncer.hpp"

#include <sqlite3.h>

#include <utility>

namespace engine {

namespace {

// The WAL length at which a sync becomes a checkpoint: SQLite's own auto-checkpoint size.
constexpr int kCheckpointFrames = 1000;
constexpr int kBusyTimeoutMs = 100;

}  // namespace

WalSyncer::WalSyncer(std::filesystem::path path) : path_(std::move(path)), thread_([this] { run(); }) {}

WalSyncer::~WalSyncer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void WalSyncer::request(int wal_frames) {
  {
    std::lock_guard lock(mutex_);
    ++requested_;
    wal_frames_ = wal_frames;
  }
  wake_.notify_one();
}

void WalSyncer::flush() {
  std::unique_lock lock(mutex_);
  const std::uint64_t target = requested_;
  done_.wait(lock, [&] { return completed_ >= target; });
}

std::optional<std::string> WalSyncer::take_problem() {
  std::lock_guard lock(mutex_);
  return std::exchange(problem_, std::nullopt);
}

void WalSyncer::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || completed_ < requested_; });
    // Whatever was asked for before stopping is still synced.
    if (completed_ == requested_) break;
    const std::uint64_t target = requested_;
    const int frames = wal_frames_;
    lock.unlock();
    const int rc = sync_once(frames);
    lock.lock();
    completed_ = target;
    if (rc != SQLITE_OK && !problem_reported_) {
      problem_reported_ = true;
      problem_ = sqlite3_errstr(rc);
    }
    if (rc == SQLITE_OK) problem_reported_ = false;
    done_.notify_all();
  }
  lock.unlock();
  db_.reset();
}

int WalSyncer::open_connection() {
  sqlite3* raw = nullptr;
  // The store made the file; this connection must never create one of its own.
  const int rc = sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  SqliteDb db(raw);
  if (rc != SQLITE_OK) return rc;
  sqlite3_extended_result_codes(db.get(), 1);
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
  // The store's own connection checkpoints when it closes, after this one.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // A first read opens the WAL beside the file, whose handle the syncs go through.
  const int read = sqlite3_exec(db.get(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  if (read != SQLITE_OK) return read;
  db_ = std::move(db);
  return SQLITE_OK;
}

int WalSyncer::sync_once(int wal_frames) {
  if (!db_) {
    const int rc = open_connection();
    if (rc != SQLITE_OK) return rc;
  }
  if (wal_frames >= kCheckpointFrames) {
    // A checkpoint syncs the WAL before it copies it back, so a complete one is the sync too.
    int log_frames = 0;
    int copied_frames = 0;
    const int rc =
        sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &log_frames, &copied_frames);
    if (rc == SQLITE_OK && copied_frames == log_frames) return SQLITE_OK;
  }
  // fsync works on the file, not the descriptor: syncing this connection's handle of the WAL makes
  // durable what the store's connection appended through its own.
  sqlite3_file* wal = nullptr;
  int rc = sqlite3_file_control(db_.get(), "main", SQLITE_FCNTL_JOURNAL_POINTER, &wal);
  if (rc == SQLITE_OK && wal != nullptr && wal->pMethods != nullptr)
    rc = wal->pMethods->xSync(wal, SQLITE_SYNC_NORMAL);
  return rc;
}

}  // namespace engine
