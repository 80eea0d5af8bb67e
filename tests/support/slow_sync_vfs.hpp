// An SQLite VFS over the default one whose xSync is slow: it sleeps for a set time, or holds every sync
// until the test lets it go. Installed as the default VFS while it lives, so a PrefStore opened
// meanwhile goes through it without knowing.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace zbtest {

class SlowSyncVfs {
 public:
  explicit SlowSyncVfs(std::chrono::microseconds delay = {}) : delay_(delay) {
    base_ = sqlite3_vfs_find(nullptr);
    vfs_ = *base_;
    vfs_.zName = "zorbelin-slow-sync";
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + base_->szOsFile;
    vfs_.pAppData = this;
    vfs_.xOpen = &open;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~SlowSyncVfs() {
    release();
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(base_, 1);
  }
  SlowSyncVfs(const SlowSyncVfs&) = delete;
  SlowSyncVfs& operator=(const SlowSyncVfs&) = delete;

  // From now on every sync waits for release() (or gives up after `limit`, counted in timed_out()).
  void hold(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    std::lock_guard lock(mutex_);
    held_ = true;
    limit_ = limit;
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      held_ = false;
    }
    changed_.notify_all();
  }
  // Blocks until a sync is waiting in hold(), up to `limit`; false if none came.
  bool wait_for_held_sync(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return waiting_ > 0; });
  }

  int syncs_started() const { return started_; }
  int syncs_finished() const { return finished_; }
  int wal_syncs_finished() const { return wal_finished_; }
  int syncs_in_progress() const { return started_ - finished_; }
  int timed_out() const { return timed_out_; }

 private:
  struct File {
    const sqlite3_io_methods* methods;  // must come first: SQLite reads it as an sqlite3_file
    SlowSyncVfs* owner;
    sqlite3_file* real;
    bool is_wal;
  };

  static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

  void slow_sync(bool is_wal) {
    ++started_;
    if (delay_.count() > 0) std::this_thread::sleep_for(delay_);
    {
      std::unique_lock lock(mutex_);
      if (held_) {
        ++waiting_;
        changed_.notify_all();
        if (!changed_.wait_for(lock, limit_, [&] { return !held_; })) ++timed_out_;
        --waiting_;
      }
    }
    if (is_wal) ++wal_finished_;
    ++finished_;
  }

  static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
    auto* self = static_cast<SlowSyncVfs*>(vfs->pAppData);
    auto* f = reinterpret_cast<File*>(file);
    f->methods = nullptr;
    f->owner = self;
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    f->is_wal = (flags & SQLITE_OPEN_WAL) != 0;
    const int rc = self->base_->xOpen(self->base_, name, f->real, flags, out_flags);
    if (f->real->pMethods != nullptr) {
      // The files of one VFS share their methods; the wrapper's are made from the first one opened.
      std::call_once(self->methods_made_, [&] { self->methods_ = make_methods(f->real->pMethods); });
      f->methods = &self->methods_;
    }
    return rc;
  }

  // Every method but xSync goes straight to the file underneath.
  static sqlite3_io_methods make_methods(const sqlite3_io_methods* base) {
    sqlite3_io_methods m{};
    m.iVersion = base->iVersion < 3 ? base->iVersion : 3;
    m.xClose = [](sqlite3_file* f) {
      sqlite3_file* r = real(f);
      const int rc = r->pMethods->xClose(r);
      f->pMethods = nullptr;
      return rc;
    };
    m.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
      return real(f)->pMethods->xRead(real(f), b, n, o);
    };
    m.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
      return real(f)->pMethods->xWrite(real(f), b, n, o);
    };
    m.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) { return real(f)->pMethods->xTruncate(real(f), n); };
    m.xSync = [](sqlite3_file* f, int flags) {
      auto* file = reinterpret_cast<File*>(f);
      file->owner->slow_sync(file->is_wal);
      return real(f)->pMethods->xSync(real(f), flags);
    };
    m.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) { return real(f)->pMethods->xFileSize(real(f), n); };
    m.xLock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); };
    m.xUnlock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); };
    m.xCheckReservedLock = [](sqlite3_file* f, int* r) {
      return real(f)->pMethods->xCheckReservedLock(real(f), r);
    };
    m.xFileControl = [](sqlite3_file* f, int op, void* arg) {
      return real(f)->pMethods->xFileControl(real(f), op, arg);
    };
    m.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
    m.xDeviceCharacteristics = [](sqlite3_file* f) {
      return real(f)->pMethods->xDeviceCharacteristics(real(f));
    };
    m.xShmMap = [](sqlite3_file* f, int pg, int sz, int ext, void volatile** p) {
      return real(f)->pMethods->xShmMap(real(f), pg, sz, ext, p);
    };
    m.xShmLock = [](sqlite3_file* f, int o, int n, int fl) {
      return real(f)->pMethods->xShmLock(real(f), o, n, fl);
    };
    m.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
    m.xShmUnmap = [](sqlite3_file* f, int d) { return real(f)->pMethods->xShmUnmap(real(f), d); };
    m.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
      return real(f)->pMethods->xFetch(real(f), o, n, p);
    };
    m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
      return real(f)->pMethods->xUnfetch(real(f), o, p);
    };
    return m;
  }

  sqlite3_vfs* base_ = nullptr;
  sqlite3_vfs vfs_{};
  std::once_flag methods_made_;
  sqlite3_io_methods methods_{};
  std::chrono::microseconds delay_;

  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  std::chrono::milliseconds limit_{0};
  int waiting_ = 0;
  std::atomic<int> started_{0}, finished_{0}, wal_finished_{0}, timed_out_{0};
};

}  // namespace zbtest
