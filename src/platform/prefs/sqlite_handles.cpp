/*
 * Closes SQLite connections and finalizes statements when the smart pointers owning them let go.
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

}  // namespace engine
