/*
 * Closes SQLite handles for their owning pointers and records the WAL's length after commits.
 */
#include "platform/prefs/sqlite_handles.hpp"

#include <sqlite3.h>

namespace engine {

void SqliteDbCloser::operator()(sqlite3* db) const {
  sqlite3_close(db);
}

void SqliteStmtFinalizer::operator()(sqlite3_stmt* stmt) const {
  sqlite3_finalize(stmt);
}

void track_wal_frames(sqlite3* db, int* frames) {
  // SQLite keeps the raw pointer, so `frames` must outlive the last commit on `db`.
  sqlite3_wal_hook(
      db,
      [](void* out, sqlite3*, const char*, int length) {
        *static_cast<int*>(out) = length;
        return SQLITE_OK;
      },
      frames);
}

}  // namespace engine
