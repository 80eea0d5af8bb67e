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

}  // namespace engine
