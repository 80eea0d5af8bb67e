#include "platform/prefs/wal_syncer.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace engine {

namespace {

// The WAL length at which a sync becomes a checkpoint: SQLite's own auto-checkpoint size.
constexpr int kCheckpointFrames = 1000;
constexpr int kBusyTimeoutMs = 100;
constexpr auto kRetryAfter = std::chrono::milliseconds(100);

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

void WalSyncer::request(std::vector<WriteLog::Entry> writes, std::uint64_t through, int wal_frames) {
  {
    std::lock_guard lock(mutex_);
    ++requested_;
    if (queued_.empty()) {
      queued_ = std::move(writes);
    } else {
      queued_.insert(queued_.end(), std::make_move_iterator(writes.begin()),
                     std::make_move_iterator(writes.end()));
    }
    queued_through_ = std::max(queued_through_, through);
    wal_frames_ = std::max(wal_frames_, wal_frames);
  }
  wake_.notify_one();
}

void WalSyncer::flush() {
  std::unique_lock lock(mutex_);
  const std::uint64_t target = requested_;
  done_.wait(lock, [&] { return completed_ >= target; });
}

std::optional<WalSyncer::Problem> WalSyncer::take_problem() {
  std::lock_guard lock(mutex_);
  return std::exchange(problem_, std::nullopt);
}

void WalSyncer::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    const auto asked = [&] { return stopping_ || completed_ < requested_; };
    if (unsaved_.empty()) {
      wake_.wait(lock, asked);
    } else {
      wake_.wait_for(lock, kRetryAfter, asked);
    }
    if (completed_ == requested_ && unsaved_.empty()) {
      if (stopping_) break;
      continue;
    }
    // Whatever was asked for before stopping is still saved and synced: refused writes get one more try.
    const bool last = stopping_;
    const std::uint64_t target = requested_;
    std::vector<WriteLog::Entry> writes = std::exchange(queued_, {});
    const std::uint64_t through = queued_through_;
    const int frames = std::exchange(wal_frames_, 0);
    lock.unlock();

    for (WriteLog::Entry& write : writes) unsaved_.insert_or_assign(std::move(write.key), write.value);
    const int saved = unsaved_.empty() ? SQLITE_OK : save_unsaved();
    const int synced = saved == SQLITE_OK ? sync_once(std::max(frames, own_wal_frames_)) : saved;

    lock.lock();
    completed_ = target;
    if (synced == SQLITE_OK) durable_through_.store(through, std::memory_order_release);
    const bool save_failed = saved != SQLITE_OK;
    bool& reported = save_failed ? save_problem_reported_ : sync_problem_reported_;
    if (synced != SQLITE_OK && !reported) {
      reported = true;
      Problem problem;
      problem.error =
          db_ && sqlite3_errcode(db_.get()) == synced ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(synced);
      if (save_failed) {
        problem.unsaved_keys = unsaved_.size();
        problem.unsaved_key = unsaved_.begin()->first;
      }
      problem_ = std::move(problem);
    }
    if (saved == SQLITE_OK) save_problem_reported_ = false;
    if (synced == SQLITE_OK) sync_problem_reported_ = false;
    done_.notify_all();
    if (last) break;
  }
  lock.unlock();
  upsert_.reset();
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
  // Commits only append to the WAL; sync_once() makes them durable. A first read opens the WAL beside
  // the file, whose handle the syncs go through.
  int step = sqlite3_exec(db.get(), "PRAGMA synchronous=NORMAL; SELECT count(*) FROM sqlite_master", nullptr,
                          nullptr, nullptr);
  if (step != SQLITE_OK) return step;
  sqlite3_stmt* stmt = nullptr;
  step = sqlite3_prepare_v2(db.get(), kUpsert, -1, &stmt, nullptr);
  SqliteStmt upsert(stmt);
  if (step != SQLITE_OK) return step;
  // sync_once() checkpoints once the WAL is long.
  track_wal_frames(db.get(), &own_wal_frames_);
  db_ = std::move(db);
  upsert_ = std::move(upsert);
  return SQLITE_OK;
}

// All the refused and newly handed-over writes in one transaction: a frame's changes, or a retry's,
// reach the file together or not at all.
int WalSyncer::save_unsaved() {
  if (!db_) {
    const int rc = open_connection();
    if (rc != SQLITE_OK) return rc;
  }
  sqlite3* db = db_.get();
  int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return rc;
  sqlite3_stmt* stmt = upsert_.get();
  for (const auto& [key, value] : unsaved_) {
    sqlite3_reset(stmt);
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(stmt, 2, value);
    rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) break;
    rc = SQLITE_OK;
  }
  sqlite3_clear_bindings(stmt);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    // Keeps the error for the report: the rollback would set its own.
    const int failed = rc;
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return failed;
  }
  unsaved_.clear();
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
    if (rc == SQLITE_OK && copied_frames == log_frames) {
      own_wal_frames_ = 0;
      return SQLITE_OK;
    }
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
