#include "platform/prefs/pref_store.hpp"

#include <sqlite3.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

// Marks a file as ours, so that any other SQLite database given as the store counts as corrupt
// instead of being written into.
constexpr int kApplicationId = 0x5A4F5242;  // "ZORB"
constexpr int kSchemaVersion = 1;
// How long a SQLite call waits for another connection's lock before it fails; a set_int can be
// held up this long.
constexpr int kBusyTimeoutMs = 100;
// Keeps the WAL from lingering at its high-water mark after a checkpoint.
constexpr const char* kJournalSizeLimit = "PRAGMA journal_size_limit=1048576";

// The CHECK keeps values within 32 bits, the same range load_rows demands when it reads them back.
constexpr const char* kCreateTable =
    "CREATE TABLE prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " value INTEGER NOT NULL CHECK (value BETWEEN -2147483648 AND 2147483647)"
    ") WITHOUT ROWID";

bool is_corruption(int rc) {
  // The low byte of an extended code is its primary code: 779, a corrupt index, gives 11,
  // SQLITE_CORRUPT. Of the I/O errors just the two read failures count as corruption; the others
  // mean that the store cannot be written.
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || rc == SQLITE_IOERR_READ ||
         rc == SQLITE_IOERR_SHORT_READ;
}

std::string error_text(sqlite3* db, int rc) {
  // The connection's message describes its latest failed call, so it is used only when the codes
  // agree. Otherwise the general text for the code has to do, as it does without a connection.
  if (db != nullptr && sqlite3_errcode(db) == rc) return sqlite3_errmsg(db);
  return sqlite3_errstr(rc);
}

SqliteStmt prepare(sqlite3* db, const char* sql, int* rc) {
  sqlite3_stmt* raw = nullptr;
  *rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  // The handle owns the statement and is empty after a failure; callers test *rc.
  return SqliteStmt(raw);
}

std::string column_string(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  // Asked for after the text, because fetching the text may convert the value and change its
  // length.
  const int size = sqlite3_column_bytes(stmt, column);
  return text != nullptr ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

// Runs a statement that returns at most one row and gives its first column as an integer.
bool query_int(sqlite3* db, const char* sql, std::int64_t* out, int* rc) {
  SqliteStmt stmt = prepare(db, sql, rc);
  if (*rc != SQLITE_OK) return false;
  *rc = sqlite3_step(stmt.get());
  // Also false when there is no row, with *rc left at SQLITE_DONE.
  if (*rc != SQLITE_ROW) return false;
  *out = sqlite3_column_int64(stmt.get(), 0);
  *rc = SQLITE_OK;
  return true;
}

// Appends piecewise: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string at -O3.
std::string quoted(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  out += text;
  out += '"';
  return out;
}

const char* kind_of(fs::file_type type) {
  switch (type) {
    case fs::file_type::directory:
      return "a folder";
    case fs::file_type::character:
      return "a character device";
    case fs::file_type::block:
      return "a block device";
    case fs::file_type::fifo:
      return "a FIFO";
    case fs::file_type::socket:
      return "a socket";
    default:
      return "not a file";
  }
}

// Renames without ever replacing what is at `to`. Where the file system cannot say so atomically,
// a check just before the rename does.
bool rename_keeping_target(const fs::path& from, const fs::path& to, std::error_code& ec) {
  ec.clear();
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) {
    ec.assign(errno, std::generic_category());
    return false;
  }
#endif
  if (fs::exists(fs::symlink_status(to, ec))) {
    ec = std::make_error_code(std::errc::file_exists);
    return false;
  }
  fs::rename(from, to, ec);
  return !ec;
}

constexpr int kMaxBackups = 1000;

}  // namespace

PrefStore::PrefStore(fs::path path, std::function<void(const std::string&)> on_problem)
    : path_(std::move(path)), on_problem_(std::move(on_problem)) {
  // Opening may already report a problem, so on_problem_ has to be set by now.
  open();
}

PrefStore::~PrefStore() {
  flush();
  // A log emptied by the flush is spent; what the file refused stays in it, for the next start to save.
  const bool all_saved = log_ && log_->empty();
  // Joins the thread after its last sync; the connection closes after it.
  syncer_.reset();
  if (all_saved) log_->remove();
}

int PrefStore::get_int(std::string_view key, int default_value) const {
  const auto& values = sandboxed_ ? sandbox_ : values_;
  const auto it = values.find(key);
  return it != values.end() ? it->second : default_value;
}

void PrefStore::set_int(std::string_view key, int value) {
  if (sandboxed_) {
    sandbox_.insert_or_assign(std::string(key), value);
    return;
  }
  auto it = values_.find(key);
  if (it != values_.end() && it->second == value && !unsaved_.contains(key)) return;
  if (it == values_.end()) {
    it = values_.emplace(std::string(key), value).first;
  } else {
    it->second = value;
  }
  if (!db_) return;
  if (log_) {
    std::string why;
    if (log_->append(it->first, value, &why) == 0 && !log_trouble_reported_) {
      log_trouble_reported_ = true;
      report("preferences: could not keep " + quoted(it->first) + " in " + quoted(log_path().string()) +
             " (" + why + "); it is saved in a moment, but the game being killed before then would lose it");
    }
    pending_.push_back({it->first, value});
    return;
  }
  if (write_row(it->first, value)) {
    unsaved_.erase(it->first);
    return;
  }
  unsaved_.insert(it->first);
  if (!write_trouble_reported_) {
    write_trouble_reported_ = true;
    report("preferences: could not save " + quoted(it->first) + " to " + quoted_path() + " (" +
           sqlite3_errmsg(db_.get()) + "); the game keeps the value and tries again every frame");
  }
}

void PrefStore::commit() {
  if (!db_) return;
  if (log_) {
    report_sync_trouble();
    if (!pending_.empty()) {
      if (!syncer_) syncer_ = std::make_unique<WalSyncer>(path_);
      syncer_->request(std::exchange(pending_, {}), log_->last_seq(), 0);
    }
    restart_log_if_saved();
    return;
  }
  for (auto it = unsaved_.begin(); it != unsaved_.end();) {
    if (!write_row(*it, values_.find(*it)->second)) break;
    it = unsaved_.erase(it);
  }
  if (unsaved_.empty()) write_trouble_reported_ = false;
  report_sync_trouble();
  if (!wrote_since_sync_) return;
  wrote_since_sync_ = false;
  if (!syncer_) syncer_ = std::make_unique<WalSyncer>(path_);
  syncer_->request({}, 0, wal_frames_);
}

void PrefStore::flush() {
  commit();
  if (!syncer_) return;
  // Writes the file refused are asked for again rather than left to the next retry.
  if (log_ && syncer_->durable_through() != log_->last_seq()) syncer_->request({}, log_->last_seq(), 0);
  syncer_->flush();
  report_sync_trouble();
  if (log_) restart_log_if_saved();
}

void PrefStore::restart_log_if_saved() {
  // Once the file holds everything durably, the log's records are spent.
  if (syncer_ && !log_->empty() && syncer_->durable_through() == log_->last_seq()) log_->restart();
}

std::vector<std::pair<std::string, int>> PrefStore::entries() const {
  if (sandboxed_) return {sandbox_.begin(), sandbox_.end()};
  return {values_.begin(), values_.end()};
}

void PrefStore::begin_sandbox(std::map<std::string, int, std::less<>> seed) {
  sandbox_ = std::move(seed);
  sandboxed_ = true;
}

void PrefStore::end_sandbox() {
  sandboxed_ = false;
  sandbox_.clear();
}

const fs::path& PrefStore::path() const {
  return path_;
}

std::string PrefStore::unusable_reason(const fs::path& path) {
  if (path.empty()) return "an empty name is no file";
  for (const char* suffix : kFileSuffixes) {
    const fs::path file = path.string() + suffix;
    std::error_code ec;
    // Follows symlinks: a link to a regular file is the player's own choice of place.
    const fs::file_status status = fs::status(file, ec);
    if (!fs::exists(status) || fs::is_regular_file(status)) continue;
    std::string reason = *suffix == '\0' ? std::string("it") : quoted(file.string()).append(" beside it");
    reason.append(" is ");
    if (fs::is_symlink(fs::symlink_status(file, ec))) reason.append("a symlink to ");
    return reason.append(kind_of(status.type())).append(", not a regular file");
  }
  return {};
}

void PrefStore::open() {
  const std::string memory_note = "preferences are kept in memory for this run and will not be saved";
  // Nothing that is not a regular file is ever opened, moved aside or written over.
  if (const std::string why = unusable_reason(path_); !why.empty()) {
    report("preferences: cannot keep them in " + quoted_path() + ": " + why + "; " + memory_note);
    return;
  }

  std::error_code dir_error;
  if (path_.has_parent_path()) fs::create_directories(path_.parent_path(), dir_error);

  OpenResult result = try_open_file();
  if (result.outcome == OpenOutcome::kOpened) return;

  if (result.outcome == OpenOutcome::kCorrupt) {
    std::string moved_to;
    const std::string move_error = move_aside(moved_to);
    const std::string head = "preferences: " + quoted_path() + " is unusable (" + result.reason + ")";
    if (!move_error.empty()) {
      report(head + " and could not be moved aside (" + move_error + "); " + memory_note);
      return;
    }
    const std::string moved = "; moved it to " + quoted(std::string(moved_to));
    const OpenResult fresh = try_open_file();
    if (fresh.outcome == OpenOutcome::kOpened) {
      report(head + moved + " and started a fresh store");
    } else {
      report(head + moved + " but could not start a fresh store (" + fresh.reason + "); " + memory_note);
    }
    return;
  }

  if (dir_error) result.reason = "cannot create its folder: " + dir_error.message();
  const bool kept_values = try_load_read_only();
  report("preferences: cannot write " + quoted_path() + " (" + result.reason + "); " +
         (kept_values ? "playing on with its saved values, but changes made in this run will not be saved"
                      : memory_note));
}

PrefStore::OpenResult PrefStore::try_open_file() {
  std::error_code ec;
  const bool exists = fs::exists(path_, ec);
  // unusable_reason() let only regular files through; something swapped in since is left alone.
  if (exists && !fs::is_regular_file(path_, ec)) return {OpenOutcome::kCannotWrite, "not a regular file"};
  if (exists) {
    std::ifstream probe(path_, std::ios::binary);
    char byte = 0;
    if (!probe || (!probe.read(&byte, 1) && probe.bad())) return {OpenOutcome::kCorrupt, "cannot be read"};
  }

  const std::string file = path_.string();
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  SqliteDb db(raw);
  if (rc != SQLITE_OK) {
    return {is_corruption(rc) ? OpenOutcome::kCorrupt : OpenOutcome::kCannotWrite, error_text(db.get(), rc)};
  }
  sqlite3_extended_result_codes(db.get(), 1);
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
  // Closing the last connection would otherwise checkpoint the -wal into the file and delete it,
  // rewriting a bad store before it can be moved aside.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (sqlite3_db_readonly(db.get(), "main") == 1) return {OpenOutcome::kCannotWrite, "the file is read-only"};

  db_ = std::move(db);
  OpenResult result = prepare_schema();
  if (result.outcome == OpenOutcome::kOpened) {
    upsert_ = prepare(db_.get(), WalSyncer::kUpsert, &rc);
    if (rc != SQLITE_OK) result = {OpenOutcome::kCannotWrite, error_text(db_.get(), rc)};
  }
  if (result.outcome != OpenOutcome::kOpened) {
    upsert_.reset();
    db_.reset();
    values_.clear();
    return result;
  }
  sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  track_wal_frames(db_.get(), &wal_frames_);
  // Writes a killed run left in the log are the newest values: they are played back over the file's
  // and saved by the first commit.
  log_ = WriteLog::open(log_path());
  if (log_ && log_->dropped() > 0) {
    const std::size_t n = log_->dropped();
    report("preferences: " + quoted(log_path().string()) + " held " + std::to_string(n) +
           (n == 1 ? " change" : " changes") +
           " written before the computer last started; the store keeps what it had saved of them");
  }
  if (log_) {
    for (const WriteLog::Entry& entry : log_->leftovers()) values_.insert_or_assign(entry.key, entry.value);
    pending_ = log_->leftovers();
  }
  return result;
}

// Everything is read before the file is switched to WAL: switching rewrites the header, and a
// foreign database must reach "<path>.corrupt" byte for byte.
PrefStore::OpenResult PrefStore::prepare_schema() {
  sqlite3* db = db_.get();
  auto failure = [db](int rc) {
    // With no transaction open the ROLLBACK merely returns an error, which is ignored, so the
    // steps after COMMIT can use this helper too.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return OpenResult{is_corruption(rc) ? OpenOutcome::kCorrupt : OpenOutcome::kCannotWrite,
                      error_text(db, rc)};
  };

  std::map<std::string, int, std::less<>> loaded;
  // One transaction makes the object count and the rows come from the same state of the file.
  int rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return failure(rc);
  std::int64_t objects = 0;
  if (!query_int(db, "SELECT count(*) FROM sqlite_master", &objects, &rc)) return failure(rc);
  // A database without objects is new or empty and has nothing to check or load.
  if (objects != 0) {
    const OpenResult read = load_rows(db, loaded);
    if (read.outcome != OpenOutcome::kOpened) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return read;
    }
  }
  rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return failure(rc);

  SqliteStmt mode = prepare(db, "PRAGMA journal_mode=WAL", &rc);
  if (rc == SQLITE_OK) rc = sqlite3_step(mode.get());
  if (rc != SQLITE_ROW) return failure(rc);
  if (column_string(mode.get(), 0) != "wal") {
    return {OpenOutcome::kCannotWrite, "the file system does not support SQLite's WAL mode"};
  }
  mode.reset();
  // In WAL mode, NORMAL leaves out the sync at each commit; sync_wal makes up for it once per
  // commit() call.
  for (const char* pragma : {"PRAGMA synchronous=NORMAL", kJournalSizeLimit}) {
    rc = sqlite3_exec(db, pragma, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failure(rc);
  }

  if (objects == 0) {
    // The table and both markers are written in one transaction. A crash halfway leaves an empty
    // database, which the next run sets up again, and not a table without its markers.
    const std::string create = std::string("BEGIN IMMEDIATE; ") + kCreateTable +
                               "; PRAGMA application_id=" + std::to_string(kApplicationId) +
                               "; PRAGMA user_version=" + std::to_string(kSchemaVersion) + "; COMMIT";
    rc = sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failure(rc);
    // Makes the next commit() sync the new table even if no preference is set.
    wrote_since_sync_ = true;
  }
  // The values are taken over only after the last step that can fail.
  values_ = std::move(loaded);
  return {OpenOutcome::kOpened, {}};
}

PrefStore::OpenResult PrefStore::load_rows(sqlite3* db, std::map<std::string, int, std::less<>>& into) {
  const auto corrupt = [](std::string why) { return OpenResult{OpenOutcome::kCorrupt, std::move(why)}; };
  const auto failed = [db](int rc) {
    return OpenResult{is_corruption(rc) ? OpenOutcome::kCorrupt : OpenOutcome::kCannotWrite,
                      error_text(db, rc)};
  };

  int rc = SQLITE_OK;
  std::int64_t application_id = 0;
  std::int64_t version = 0;
  if (!query_int(db, "PRAGMA application_id", &application_id, &rc)) return failed(rc);
  if (!query_int(db, "PRAGMA user_version", &version, &rc)) return failed(rc);
  std::int64_t other_objects = 0;
  // A WITHOUT ROWID table has no separate entry for its primary key, so a store has one entry
  // here. A further table, index, view or trigger marks a foreign database.
  if (!query_int(db, "SELECT count(*) FROM sqlite_master WHERE NOT (type = 'table' AND name = 'prefs')",
                 &other_objects, &rc)) {
    return failed(rc);
  }
  if (application_id != kApplicationId || other_objects != 0) {
    return corrupt("a database that is not a preference store");
  }
  if (version > kSchemaVersion) {
    // Left alone for the newer game that wrote it.
    return {OpenOutcome::kCannotWrite, "written by a newer version of the game"};
  }
  // A lower number, such as 0, ends up here.
  if (version != kSchemaVersion) return corrupt("unknown store version " + std::to_string(version));

  {
    // The limit of 1 stops the check at its first problem; a sound file gives the single row "ok".
    // The block finalises the statement before the rows are read.
    SqliteStmt check = prepare(db, "PRAGMA quick_check(1)", &rc);
    if (rc == SQLITE_OK) rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) return failed(rc);
    const std::string verdict = column_string(check.get(), 0);
    if (verdict != "ok") return corrupt("integrity check: " + verdict);
  }

  SqliteStmt select = prepare(db, "SELECT key, value FROM prefs", &rc);
  // The markers have matched by now, so a query that does not compile points to a missing table or
  // column.
  if (rc != SQLITE_OK) return corrupt(error_text(db, rc));
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    const std::int64_t value = sqlite3_column_int64(select.get(), 1);
    // SQLite columns can hold values of other types than declared, so each row is checked. A value
    // of 3000000000 is refused here instead of wrapping in the cast.
    if (sqlite3_column_type(select.get(), 0) != SQLITE_TEXT ||
        sqlite3_column_type(select.get(), 1) != SQLITE_INTEGER || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max()) {
      return corrupt("an entry is not a name with a 32-bit integer");
    }
    into.insert_or_assign(column_string(select.get(), 0), static_cast<int>(value));
  }
  // Rows read before a failure may remain in `into`; both callers use it only after kOpened.
  if (rc != SQLITE_DONE) return failed(rc);
  return {OpenOutcome::kOpened, {}};
}

// A store we may not write (a read-only folder, say) still holds the player's progress; reading it
// keeps the run from starting over at the defaults.
bool PrefStore::try_load_read_only() {
  std::error_code ec;
  if (!fs::is_regular_file(path_, ec)) return false;
  std::string uri = "file:";
  for (const char c : path_.string()) {
    // These characters have a meaning in a URI and would cut or change the path. A '?' is 0x3F, so
    // its halves 3 and 15 give "%3F".
    if (c == '%' || c == '?' || c == '#') {
      constexpr const char* kHex = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[static_cast<unsigned char>(c) >> 4];
      uri += kHex[c & 0xF];
    } else {
      uri += c;
    }
  }
  // Without a -wal the file alone is the whole store, and "immutable" reads it without the -shm that
  // a read-only folder won't let SQLite create. With a -wal, immutable would ignore the newest writes.
  const fs::path wal = path_.string() + "-wal";
  // An empty -wal holds no writes and counts as none.
  const bool has_wal = fs::exists(wal, ec) && fs::file_size(wal, ec) > 0;
  // The ordinary read-only open comes first because it still takes locks; immutable skips them and
  // is the fallback.
  std::vector<std::string> attempts = {uri + "?mode=ro"};
  if (!has_wal) attempts.push_back(uri + "?immutable=1");
  for (const std::string& attempt : attempts) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(attempt.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    SqliteDb db(raw);
    if (rc != SQLITE_OK) continue;
    std::map<std::string, int, std::less<>> loaded;
    // The same checks as for a writable store, so a foreign or damaged file supplies no values
    // here either.
    if (load_rows(db.get(), loaded).outcome != OpenOutcome::kOpened) continue;
    values_ = std::move(loaded);
    // The connection closes here and db_ stays null, so later changes remain in memory.
    return true;
  }
  return false;
}

// Returns what went wrong, or an empty string; `moved_to` names the backup. The -wal must not stay
// behind: SQLite would replay it into the fresh store. Each backup takes the first number whose
// three names are all free, so an earlier one is never overwritten.
std::string PrefStore::move_aside(std::string& moved_to) {
  const std::string from_base = path_.string();
  std::string to_base;
  for (int n = 0;; ++n) {
    if (n == kMaxBackups) return "there are already " + std::to_string(kMaxBackups) + " backups beside it";
    to_base = from_base + ".corrupt";
    if (n > 0) to_base.append(".").append(std::to_string(n));
    bool free = true;
    for (const char* suffix : kFileSuffixes) {
      std::error_code ec;
      if (fs::exists(fs::symlink_status(to_base + suffix, ec))) free = false;
    }
    if (free) break;
  }
  moved_to = to_base;
  for (const char* suffix : kFileSuffixes) {
    const fs::path from = from_base + suffix;
    const fs::path to = to_base + suffix;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(from, ec))) continue;
    rename_keeping_target(from, to, ec);
    if (ec && *suffix != '\0') fs::remove(from, ec);
    if (ec) return quoted(from.string()) + ": " + ec.message();
  }
  return {};
}

bool PrefStore::write_row(const std::string& key, int value) {
  sqlite3_stmt* stmt = upsert_.get();
  // A statement must be reset before new values can be bound. SQLITE_TRANSIENT makes SQLite copy
  // the key, so the caller's string need not outlive the call.
  sqlite3_reset(stmt);
  sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(stmt, 2, value);
  const int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  if (rc != SQLITE_DONE) return false;
  // Tells commit() that there is something to sync.
  wrote_since_sync_ = true;
  return true;
}

void PrefStore::report_sync_trouble() {
  if (!syncer_) return;
  const auto problem = syncer_->take_problem();
  if (!problem) return;
  if (problem->unsaved_keys == 0) {
    report("preferences: could not sync " + quoted_path() + " (" + problem->error +
           "); the latest changes may not survive a power cut");
    return;
  }
  std::string what = quoted(problem->unsaved_key);
  if (problem->unsaved_keys > 1) what += " and " + std::to_string(problem->unsaved_keys - 1) + " more";
  report("preferences: could not save " + what + " to " + quoted_path() + " (" + problem->error +
         "); the game keeps the values and tries again");
}

fs::path PrefStore::log_path() const {
  return path_.string() + kLogSuffix;
}

void PrefStore::report(std::string line) const {
  // SQLite's own texts (an integrity check's, say) may span lines.
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  // Without a callback the line goes to stderr.
  if (on_problem_) {
    on_problem_(line);
  } else {
    std::cerr << line << '\n';
  }
}

std::string PrefStore::quoted_path() const {
  return quoted(path_.string());
}

}  // namespace engine
