#pragma once

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

struct SqliteDbCloser {
  void operator()(sqlite3* db) const;
};

struct SqliteStmtFinalizer {
  void operator()(sqlite3_stmt* stmt) const;
};

// A connection closes only once all of its statements are finalized, so a holder of both must
// declare the connection first.
using SqliteDb = std::unique_ptr<sqlite3, SqliteDbCloser>;
using SqliteStmt = std::unique_ptr<sqlite3_stmt, SqliteStmtFinalizer>;

// Keeps the WAL's length after each commit on `db` in `*frames`. It replaces SQLite's auto-checkpoint
// hook: the store's own thread checkpoints instead, so that no write ever pays for one.
void track_wal_frames(sqlite3* db, int* frames);

}  // namespace engine
