#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/prefs/pref_store.hpp"
#include "platform/prefs/sqlite_handles.hpp"
#include "support/slow_sync_vfs.hpp"

namespace {

namespace fs = std::filesystem;
using engine::PrefStore;

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened reads as an empty
// string.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces any existing content but does not create parent folders, so callers make those first.
void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Appends piecewise: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string at -O3.
std::string numbered(std::string prefix, int n) {
  return prefix.append(std::to_string(n));
}

// Appends to the whole file name, so prefs.db becomes prefs.db-wal or prefs.db.corrupt; replacing
// the extension would lose the .db.
fs::path with_suffix(const fs::path& path, const std::string& suffix) {
  return path.string() + suffix;
}

class PrefStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place with a unique ending, so it needs a writable string, and
    // the folder's name is known only after the call.
    std::string pattern = (fs::temp_directory_path() / "zorbelin-prefs-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }

  // The error_code overloads keep a failed cleanup from throwing. Only the top folder gets its
  // permissions back here; a test that locks a folder further down must unlock it itself.
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

  // One folder down, so that every test also covers the creation of missing parent folders.
  fs::path store_path() const { return dir_ / "save" / "prefs.db"; }

  // The callback holds a pointer to the fixture, so messages from each store opened in a test add
  // up in the same list.
  std::function<void(const std::string&)> collect() {
    return [this](const std::string& line) { problems_.push_back(line); };
  }

  fs::path dir_;
  std::vector<std::string> problems_;
};

TEST_F(PrefStoreTest, MissingKeyReturnsTheDefaultOfEachCallSite) {
  PrefStore store(store_path(), collect());
  // The second read uses another default and must get it back, which shows that the first read
  // stored nothing.
  EXPECT_EQ(store.get_int("level_unlock", 1), 1);
  EXPECT_EQ(store.get_int("level_unlock", 0), 0);
  EXPECT_EQ(store.get_int("Patrons", 4), 4);
  EXPECT_TRUE(store.entries().empty());
  EXPECT_EQ(store.path(), store_path());
  EXPECT_TRUE(fs::exists(store_path()));
  EXPECT_TRUE(problems_.empty());
}

TEST_F(PrefStoreTest, WritesReadBackAtOnceAndAfterReopening) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"coin", 500},    {"Coin", -7},  // another key than "coin"
      {"COIN", 8},      {"Level Patrons", 2}, {"mission_1_12", 1},         {"tutorial5", 5},
      {"showRate", -1}, {"lowest", INT_MIN},  {"highest", INT_MAX},        {"zero", 0},
      {"", 3},          {"h\xC3\xA9ros", 9},  {std::string(300, 'k'), 11},
  };
  {
    PrefStore store(store_path(), collect());
    // Written first and then overwritten with 500 by the loop, so the later count of entries also
    // proves that an update leaves one row per key.
    store.set_int("coin", 1);
    for (const auto& [key, value] : cases) {
      store.set_int(key, value);
      // The default 12345 is none of the stored values, so a lost key cannot pass for a match.
      EXPECT_EQ(store.get_int(key, 12345), value) << '"' << key << '"';
    }
    store.commit();
  }
  PrefStore reopened(store_path(), collect());
  for (const auto& [key, value] : cases) EXPECT_EQ(reopened.get_int(key, 12345), value) << '"' << key << '"';
  EXPECT_EQ(reopened.entries().size(), cases.size());
  EXPECT_TRUE(problems_.empty());
}

// A sandbox sees only its seed and its own writes; none of it reaches the file, and once it ends the
// store reads as before, also after reopening.
TEST_F(PrefStoreTest, SandboxSeesOnlyItsSeedAndLeavesTheStoreAsItWas) {
  {
    PrefStore store(store_path(), collect());
    store.set_int("coin", 500);
    store.set_int("level_unlock", 9);
    store.commit();
    const std::string bytes = read_file(store_path());
    store.begin_sandbox({{"tutorial2", 1}, {"sound", 0}});
    EXPECT_TRUE(store.sandboxed());
    EXPECT_EQ(store.get_int("coin", 0), 0) << "the saved progress is not seen";
    EXPECT_EQ(store.get_int("level_unlock", 1), 1);
    EXPECT_EQ(store.get_int("sound", 1), 0);
    store.set_int("coin", 20);
    store.set_int("star2", 3);
    EXPECT_EQ(store.get_int("coin", 0), 20);
    EXPECT_EQ(store.entries(), (std::vector<std::pair<std::string, int>>{
                                   {"coin", 20}, {"sound", 0}, {"star2", 3}, {"tutorial2", 1}}));
    store.commit();
    EXPECT_EQ(read_file(store_path()), bytes);
    store.end_sandbox();
    EXPECT_FALSE(store.sandboxed());
    EXPECT_EQ(store.get_int("coin", 0), 500);
    EXPECT_EQ(store.get_int("star2", 0), 0);
    EXPECT_EQ(store.get_int("sound", 1), 1);
    store.set_int("coin", 510);
  }
  PrefStore reopened(store_path(), collect());
  EXPECT_EQ(reopened.entries(),
            (std::vector<std::pair<std::string, int>>{{"coin", 510}, {"level_unlock", 9}}));
  EXPECT_TRUE(problems_.empty());
}

TEST_F(PrefStoreTest, KeysDifferingOnlyInCaseAreSeparate) {
  PrefStore store(store_path(), collect());
  store.set_int("sound", 0);
  EXPECT_EQ(store.get_int("Sound", 1), 1);
  EXPECT_EQ(store.get_int("SOUND", 1), 1);
  EXPECT_EQ(store.get_int("sound", 1), 0);
  EXPECT_EQ(store.get_int("sound ", 1), 1);
}

TEST_F(PrefStoreTest, EntriesAreSortedByKeyBytes) {
  // Order by unsigned bytes: the empty key first, capitals before small letters, the space in "a
  // b" before "b", and the accented letter, which starts with 0xC3, after "z". A comparison of
  // signed chars would move it ahead of the ASCII keys.
  const std::vector<std::string> sorted = {"", "Coin", "a b", "b", "coin", "level_unlock", "z", "\xC3\xA9"};
  {
    PrefStore store(store_path(), collect());
    int value = 0;
    for (const char* key : {"z", "coin", "\xC3\xA9", "", "level_unlock", "Coin", "b", "a b"}) {
      store.set_int(key, ++value);
    }
    std::vector<std::string> keys;
    for (const auto& entry : store.entries()) keys.push_back(entry.first);
    EXPECT_EQ(keys, sorted);
  }
  PrefStore reopened(store_path(), collect());
  const auto entries = reopened.entries();
  ASSERT_EQ(entries.size(), sorted.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(entries[i].first, sorted[i]);
  EXPECT_EQ(reopened.get_int("z", 0), 1);
}

// The child writes, committing every few writes as frames do but never running a destructor, reports
// each write that returned, and is killed mid-stream: once while its syncs run, once while the disk
// holds every sync (so that most writes never reached the file itself). Every reported write must be
// there when the store opens again.
TEST_F(PrefStoreTest, WriteThatReturnedSurvivesKillNine) {
  constexpr int kWrites = 2000;
  constexpr int kKillAfter = 300;
  const auto key = [](int i) { return numbered("key", i); };
  const auto value = [](int i) { return static_cast<int>(static_cast<unsigned>(i) * 2654435761u); };

  for (const bool disk_holds_syncs : {false, true}) {
    SCOPED_TRACE(disk_holds_syncs ? "the disk holding every sync" : "the disk syncing");
    fs::remove_all(store_path().parent_path());
    const fs::path path = store_path();
    int acks[2];
    ASSERT_EQ(pipe(acks), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(acks[0]);
      auto* disk = new zbtest::SlowSyncVfs;  // never deleted, as the store
      auto* store = new PrefStore(path);     // never deleted: the process dies first
      store->flush();
      if (disk_holds_syncs) disk->hold(std::chrono::seconds(60));
      for (int i = 0; i < kWrites; ++i) {
        store->set_int(key(i), value(i));
        store->set_int("last", i);
        if (i % 7 == 6) store->commit();
        const char ack = 'w';
        if (write(acks[1], &ack, 1) != 1) _exit(3);
      }
      for (;;) pause();
    }
    close(acks[1]);
    int acknowledged = 0;
    while (acknowledged < kKillAfter) {
      pollfd ready{acks[0], POLLIN, 0};
      if (poll(&ready, 1, 20000) != 1) break;
      char buffer[64];
      const ssize_t got = read(acks[0], buffer, std::min<int>(sizeof buffer, kKillAfter - acknowledged));
      if (got <= 0) break;
      acknowledged += static_cast<int>(got);
    }
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(acks[0]);
    ASSERT_EQ(acknowledged, kKillAfter) << "the child stopped writing early";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    problems_.clear();
    {
      PrefStore reopened(path, collect());
      EXPECT_TRUE(problems_.empty());
      for (int i = 0; i < kKillAfter; ++i) ASSERT_EQ(reopened.get_int(key(i), 0), value(i)) << key(i);
      const int last = reopened.get_int("last", -1);
      EXPECT_GE(last, kKillAfter - 1);
      // Whatever got further than the acknowledgements must be whole, never torn.
      for (int i = kKillAfter; i <= last; ++i) ASSERT_EQ(reopened.get_int(key(i), 0), value(i)) << key(i);
    }
    // The reopened store saved what it played back and closed with nothing left in its log.
    EXPECT_FALSE(fs::exists(with_suffix(path, "-writes")));
    PrefStore again(path, collect());
    EXPECT_EQ(again.get_int(key(kKillAfter - 1), 0), value(kKillAfter - 1));
  }
}

// After a power cut the log's pages are whatever reached the disk: perhaps records the store saved
// long before its newer values. A log written in an earlier boot of the machine is not played back
// over the file (one message says so); one of this boot, as a killed run leaves it, is.
TEST_F(PrefStoreTest, OnlyALogOfThisBootIsPlayedBack) {
  for (const bool earlier_boot : {false, true}) {
    SCOPED_TRACE(earlier_boot ? "a log of an earlier boot" : "a log of this boot");
    fs::remove_all(store_path().parent_path());
    {
      PrefStore store(store_path(), collect());
      store.set_int("coin", 100);
    }
    const fs::path log = with_suffix(store_path(), "-writes");
    {
      auto left = engine::WriteLog::open(log);
      ASSERT_NE(left, nullptr);
      std::string why;
      ASSERT_NE(left->append("coin", 5, &why), 0u) << why;
    }  // closed, not removed: as a killed run leaves it
    if (earlier_boot) {
      std::string bytes = read_file(log);
      bytes[8] ^= 1;  // the first character of the boot it names
      write_file(log, bytes);
    }
    problems_.clear();
    PrefStore reopened(store_path(), collect());
    EXPECT_EQ(reopened.get_int("coin", 0), earlier_boot ? 100 : 5);
    ASSERT_EQ(problems_.size(), earlier_boot ? 1u : 0u);
    if (earlier_boot) {
      EXPECT_NE(problems_[0].find("held 1 change written before the computer last started"), std::string::npos)
          << problems_[0];
    }
  }
}

// Far more saved frames than one checkpoint's worth: the background sync must copy the WAL back into
// the file itself while the store stays open, so that the WAL does not grow for the whole session.
TEST_F(PrefStoreTest, CommitCheckpointsALongSessionIntoTheMainFile) {
  constexpr int kFrames = 1500;
  PrefStore store(store_path(), collect());
  for (int i = 0; i < kFrames; ++i) {
    store.set_int(numbered("k", i), i);
    store.flush();  // one transaction each, as frames on a quiet disk have
  }
  const fs::path copy = dir_ / "main-file-only.db";
  fs::copy_file(store_path(), copy);
  PrefStore main_file_only(copy, collect());
  EXPECT_TRUE(problems_.empty());
  // A checkpoint comes once the WAL is 1000 pages long: a frame adding a key writes one or two.
  EXPECT_EQ(main_file_only.get_int("k0", -1), 0);
  EXPECT_GE(main_file_only.entries().size(), static_cast<std::size_t>(kFrames / 2));
}

// Another program (a save editor, say) holding the write lock makes saving fail for a while. The
// values must stay readable, be reported once, and reach the file once the lock is gone; a store
// closed while the lock is still held leaves them in its log for the next start.
TEST_F(PrefStoreTest, WritesBlockedByAnotherWriterAreKeptAndSavedLater) {
  for (const bool closed_while_blocked : {false, true}) {
    SCOPED_TRACE(closed_while_blocked ? "closed while blocked" : "open until the lock is gone");
    problems_.clear();
    fs::remove_all(store_path().parent_path());
    auto store = std::make_unique<PrefStore>(store_path(), collect());
    store->set_int("coin", 10);
    store->flush();

    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(store_path().c_str(), &raw), SQLITE_OK);
    engine::SqliteDb other(raw);
    ASSERT_EQ(sqlite3_exec(other.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store->set_int("coin", 20);
    store->set_int("level_unlock", 3);
    store->flush();  // tried, and refused
    EXPECT_EQ(store->get_int("coin", 0), 20);
    EXPECT_EQ(store->get_int("level_unlock", 1), 3);
    ASSERT_EQ(problems_.size(), 1u);
    EXPECT_NE(problems_[0].find("could not save"), std::string::npos) << problems_[0];
    EXPECT_NE(problems_[0].find(store_path().string()), std::string::npos) << problems_[0];
    if (closed_while_blocked) store.reset();
    other.reset();

    if (store) store->flush();
    PrefStore reader(store_path(), collect());  // a second store sees only what reached the file
    EXPECT_EQ(reader.get_int("coin", 0), 20);
    EXPECT_EQ(reader.get_int("level_unlock", 1), 3);
    EXPECT_EQ(problems_.size(), 1u);
  }
}

int threads_in_process() {
  return static_cast<int>(std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
}

// The disk holds every sync until the test lets it go. Frames that write meanwhile must neither wait
// for it nor lose anything: their writes are in the store's log at once, and reach the file by a
// sync that runs once the disk is free again.
TEST_F(PrefStoreTest, FramesGoOnWhileTheDiskHoldsASync) {
  zbtest::SlowSyncVfs disk;
  PrefStore store(store_path(), collect());
  store.set_int("coin", 10);
  store.flush();

  disk.hold(std::chrono::seconds(5));
  store.set_int("coin", 40);
  store.commit();
  ASSERT_TRUE(disk.wait_for_held_sync()) << "the frame's writes were never synced";
  const int wal_syncs = disk.wal_syncs_finished();
  for (int frame = 0; frame < 5; ++frame) {
    store.set_int("coin", 50 + frame);
    store.set_int("level_unlock", 2 + frame);
    store.commit();
  }
  // Had a commit waited for the disk, the held sync would have run out of patience first.
  EXPECT_EQ(disk.syncs_in_progress(), 1);
  EXPECT_EQ(disk.timed_out(), 0);
  const auto logged = engine::WriteLog::parse(read_file(with_suffix(store_path(), "-writes")));
  ASSERT_GE(logged.size(), 2u);
  EXPECT_EQ(logged[logged.size() - 2], (engine::WriteLog::Entry{"coin", 54}));
  EXPECT_EQ(logged.back(), (engine::WriteLog::Entry{"level_unlock", 6}));

  disk.release();
  store.flush();
  // The held sync, then one for the frames that came while it was held.
  EXPECT_GE(disk.wal_syncs_finished(), wal_syncs + 2);
  EXPECT_EQ(disk.syncs_in_progress(), 0);
  EXPECT_TRUE(problems_.empty());
  PrefStore reader(store_path(), collect());
  EXPECT_EQ(reader.get_int("coin", 0), 54);
}

// A store closed right after a frame that saved, on a slow disk: the write reaches the file, and no
// thread of the store's is left behind.
TEST_F(PrefStoreTest, ClosingSyncsTheLastFrameAndStopsItsThread) {
  const int threads_before = threads_in_process();
  {
    zbtest::SlowSyncVfs disk(std::chrono::milliseconds(20));
    {
      PrefStore store(store_path(), collect());
      for (int frame = 0; frame < 3; ++frame) {
        store.set_int("coin", 100 + frame);
        store.commit();
      }
      EXPECT_EQ(threads_in_process(), threads_before + 1);
    }
    EXPECT_EQ(disk.syncs_in_progress(), 0);
    EXPECT_GE(disk.wal_syncs_finished(), 1);
  }
  EXPECT_EQ(threads_in_process(), threads_before);
  EXPECT_FALSE(fs::exists(with_suffix(store_path(), "-writes"))) << "a log of writes all saved";
  PrefStore reopened(store_path(), collect());
  EXPECT_EQ(reopened.get_int("coin", 0), 102);
  EXPECT_TRUE(problems_.empty());
}

struct CorruptCase {
  std::string name;
  // Builds the bad file's bytes; `scratch` is a free path in the test folder.
  std::function<std::string(const fs::path& scratch)> bytes;
  std::string wal_bytes;  // a -wal left beside it, if not empty
};

// A fixed seed gives the same bytes on each run, so a failure can be repeated. The unsigned
// arithmetic wraps by design.
std::string garbage(std::size_t size) {
  std::string bytes;
  unsigned state = 12345;
  for (std::size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    bytes.push_back(static_cast<char>(state >> 16));
  }
  return bytes;
}

// The inner block closes the database before its file is read, so the bytes returned are complete.
std::string sqlite_file(const fs::path& scratch, const char* sql) {
  {
    sqlite3* raw = nullptr;
    EXPECT_EQ(sqlite3_open(scratch.c_str(), &raw), SQLITE_OK);
    engine::SqliteDb db(raw);
    EXPECT_EQ(sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db.get());
  }
  return read_file(scratch);
}

// A store of ours whose table page was overwritten.
std::string damaged_store(const fs::path& scratch) {
  {
    // Closing the store at the end of this block lets SQLite fold the WAL into the main file,
    // which is the only one read below.
    PrefStore store(scratch);
    for (int i = 0; i < 400; ++i) store.set_int(numbered("mission_1_", i), i);
  }
  std::string bytes = read_file(scratch);
  EXPECT_GT(bytes.size(), 8192u);
  // Leaves the first 4096 bytes and the next 8 as they were, so the file still starts like a valid
  // SQLite database and the damage shows only further in. The size check above keeps these indexes
  // within the string.
  for (std::size_t i = 4096 + 8; i < 8192; ++i) bytes[i] = '\xAB';
  return bytes;
}

class PrefStoreCorruptTest : public PrefStoreTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(PrefStoreCorruptTest, IsMovedAsideWithOneMessageAndPlayStartsFromDefaults) {
  const CorruptCase& bad = GetParam();
  const fs::path path = store_path();
  const fs::path older = with_suffix(path, ".corrupt");
  // The first free number: an older backup is there, and an older backup's -wal alone holds ".1".
  const fs::path corrupt = with_suffix(path, ".corrupt.2");
  const std::string bytes = bad.bytes(dir_ / "scratch.db");
  fs::create_directories(path.parent_path());
  write_file(path, bytes);
  if (!bad.wal_bytes.empty()) write_file(with_suffix(path, "-wal"), bad.wal_bytes);
  write_file(older, "an older corrupt store");
  write_file(with_suffix(path, ".corrupt.1-wal"), "an older backup's log");

  {
    PrefStore store(path, collect());
    ASSERT_EQ(problems_.size(), 1u);
    EXPECT_NE(problems_[0].find(path.string()), std::string::npos) << problems_[0];
    EXPECT_EQ(problems_[0].find('\n'), std::string::npos);
    EXPECT_EQ(read_file(corrupt), bytes);
    if (!bad.wal_bytes.empty()) {
      EXPECT_EQ(read_file(with_suffix(corrupt, "-wal")), bad.wal_bytes);
    }
    EXPECT_EQ(store.get_int("coin", 0), 0);
    EXPECT_EQ(store.get_int("level_unlock", 1), 1);
    EXPECT_TRUE(store.entries().empty());
    store.set_int("coin", 300);
  }
  PrefStore reopened(path, collect());
  EXPECT_EQ(problems_.size(), 1u);
  EXPECT_NE(problems_[0].find(corrupt.string()), std::string::npos) << problems_[0];
  EXPECT_EQ(reopened.get_int("coin", 0), 300);
  EXPECT_EQ(read_file(corrupt), bytes);
  EXPECT_EQ(read_file(older), "an older corrupt store");
  EXPECT_EQ(read_file(with_suffix(path, ".corrupt.1-wal")), "an older backup's log");
  EXPECT_FALSE(fs::exists(with_suffix(path, ".corrupt.1")));
}

// The cases run from bytes that are no database at all, through valid databases with other tables,
// to a real store with a damaged page. One has a table of the expected name and must still be
// turned away, so the name alone does not make a file a store.
INSTANTIATE_TEST_SUITE_P(
    PrefStore, PrefStoreCorruptTest,
    ::testing::Values(CorruptCase{"garbage", [](const fs::path&) { return garbage(5000); }, garbage(700)},
                      CorruptCase{
                          "text", [](const fs::path&) { return std::string("coin=500\nsound=1\n"); }, {}},
                      CorruptCase{"unrelated_database",
                                  [](const fs::path& scratch) {
                                    return sqlite_file(scratch,
                                                       "CREATE TABLE scores (name TEXT, points REAL);"
                                                       "INSERT INTO scores VALUES ('ann', 2.5);");
                                  },
                                  {}},
                      CorruptCase{"same_table_name_from_another_program",
                                  [](const fs::path& scratch) {
                                    return sqlite_file(
                                        scratch,
                                        "CREATE TABLE prefs (key TEXT PRIMARY KEY, value INTEGER);"
                                        "INSERT INTO prefs VALUES ('coin', 5);");
                                  },
                                  {}},
                      CorruptCase{"damaged_store", damaged_store, {}}),
    [](const ::testing::TestParamInfo<CorruptCase>& info) { return info.param.name; });

// Each corruption gets a backup of its own: the player's first bad store is never overwritten.
TEST_F(PrefStoreTest, SuccessiveCorruptionsAreNumbered) {
  fs::create_directories(store_path().parent_path());
  const std::vector<std::string> names = {".corrupt", ".corrupt.1", ".corrupt.2"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string bytes = garbage(3000 + i);
    write_file(store_path(), bytes);
    write_file(with_suffix(store_path(), "-wal"), numbered("log ", static_cast<int>(i)));
    {
      PrefStore store(store_path(), collect());
      EXPECT_TRUE(store.entries().empty());
    }
    EXPECT_EQ(read_file(with_suffix(store_path(), names[i])), bytes) << names[i];
    EXPECT_EQ(read_file(with_suffix(store_path(), names[i] + "-wal")), numbered("log ", static_cast<int>(i)));
  }
  ASSERT_EQ(problems_.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_NE(problems_[i].find(with_suffix(store_path(), names[i]).string() + '"'), std::string::npos)
        << problems_[i];
  }
}

struct NotAFileCase {
  std::string name;
  // Makes something that is not a regular file at `at`, inside the test folder `dir`.
  std::function<void(const fs::path& at, const fs::path& dir)> make;
  std::string at_suffix;  // "" for the store's own name, "-wal", "-shm" or "-writes" for the file beside it
  std::string kind;       // how the message names it
};

class PrefStoreNotAFileTest : public PrefStoreTest, public ::testing::WithParamInterface<NotAFileCase> {};

// Nothing that is not a regular file is the store's to move aside or replace: one message, play from
// memory, and the thing itself left exactly as it was.
TEST_P(PrefStoreNotAFileTest, IsLeftAloneAndPlayGoesOnInMemory) {
  const NotAFileCase& c = GetParam();
  const fs::path path = store_path();
  const fs::path at = with_suffix(path, c.at_suffix);
  fs::create_directories(path.parent_path());
  c.make(at, dir_);
  const auto listing = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path.parent_path())) {
      names.push_back(entry.path().filename().string() + " " +
                      std::to_string(static_cast<int>(fs::symlink_status(entry.path()).type())));
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  const auto before = listing();
  {
    PrefStore store(path, collect());
    ASSERT_EQ(problems_.size(), 1u);
    EXPECT_NE(problems_[0].find('"' + path.string() + '"'), std::string::npos) << problems_[0];
    EXPECT_NE(problems_[0].find(c.kind), std::string::npos) << problems_[0];
    EXPECT_NE(problems_[0].find("in memory"), std::string::npos) << problems_[0];
    store.set_int("coin", 70);
    store.commit();
    EXPECT_EQ(store.get_int("coin", 0), 70);
  }
  EXPECT_EQ(listing(), before);
  EXPECT_NE(PrefStore::unusable_reason(path).find(c.kind), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    PrefStore, PrefStoreNotAFileTest,
    ::testing::Values(
        NotAFileCase{"folder",
                     [](const fs::path& at, const fs::path&) {
                       fs::create_directories(at);
                       write_file(at / "inside.txt", "the player's own file");
                     },
                     "", "it is a folder"},
        NotAFileCase{"fifo",
                     [](const fs::path& at, const fs::path&) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }, "",
                     "it is a FIFO"},
        NotAFileCase{"symlink_to_folder",
                     [](const fs::path& at, const fs::path& dir) {
                       fs::create_directories(dir / "elsewhere");
                       fs::create_directory_symlink(dir / "elsewhere", at);
                     },
                     "", "it is a symlink to a folder"},
        NotAFileCase{"symlink_to_fifo",
                     [](const fs::path& at, const fs::path& dir) {
                       ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
                       fs::create_symlink(dir / "pipe", at);
                     },
                     "", "it is a symlink to a FIFO"},
        NotAFileCase{"folder_as_its_log",
                     [](const fs::path& at, const fs::path&) { fs::create_directories(at); }, "-wal",
                     "-wal\" beside it is a folder"},
        NotAFileCase{"fifo_as_its_shared_memory",
                     [](const fs::path& at, const fs::path&) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); },
                     "-shm", "-shm\" beside it is a FIFO"},
        NotAFileCase{"folder_as_its_log_of_writes",
                     [](const fs::path& at, const fs::path&) { fs::create_directories(at); }, "-writes",
                     "-writes\" beside it is a folder"}),
    [](const ::testing::TestParamInfo<NotAFileCase>& info) { return info.param.name; });

// Devices outside the test folder are only looked at, never handed to the store.
TEST(PrefStorePaths, DevicesAndAnEmptyNameAreRefusedUnopened) {
  EXPECT_EQ(PrefStore::unusable_reason("/dev/null"), "it is a character device, not a regular file");
  EXPECT_EQ(PrefStore::unusable_reason("/dev/full"), "it is a character device, not a regular file");
  EXPECT_EQ(PrefStore::unusable_reason(""), "an empty name is no file");
  EXPECT_EQ(PrefStore::unusable_reason(fs::temp_directory_path() / "zorbelin-no-such-store.db"), "");
}

TEST_F(PrefStoreTest, UnreadableFileIsMovedAside) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
  fs::create_directories(store_path().parent_path());
  write_file(store_path(), "secret");
  // Renaming needs rights on the folder, not on the file, so a file without any permissions can
  // still be moved aside.
  fs::permissions(store_path(), fs::perms::none);
  PrefStore store(store_path(), collect());
  ASSERT_EQ(problems_.size(), 1u);
  EXPECT_NE(problems_[0].find(store_path().string()), std::string::npos);
  EXPECT_TRUE(fs::exists(with_suffix(store_path(), ".corrupt")));
  EXPECT_EQ(store.get_int("coin", 0), 0);
}

TEST_F(PrefStoreTest, WithoutAWritableFolderItWorksInMemoryAndSaysSoOnce) {
  // A plain file takes the place of the parent folder, so the folder cannot be created and no
  // database can be opened.
  write_file(dir_ / "save", "a file where the folder should be");
  PrefStore store(store_path(), collect());
  ASSERT_EQ(problems_.size(), 1u);
  EXPECT_NE(problems_[0].find(store_path().string()), std::string::npos);
  EXPECT_EQ(store.get_int("coin", 0), 0);
  store.set_int("coin", 40);
  store.set_int("Coin", 2);
  store.commit();
  // A write after the first commit checks that committing without a file neither drops the values
  // nor brings a second message.
  store.set_int("coin", 50);
  store.commit();
  EXPECT_EQ(store.get_int("coin", 0), 50);
  EXPECT_EQ(store.entries(), (std::vector<std::pair<std::string, int>>{{"Coin", 2}, {"coin", 50}}));
  EXPECT_EQ(problems_.size(), 1u);
  EXPECT_EQ(read_file(dir_ / "save"), "a file where the folder should be");
}

TEST_F(PrefStoreTest, ReadOnlyFolderKeepsTheSavedValuesAndTheFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  {
    PrefStore store(store_path(), collect());
    store.set_int("coin", 900);
  }
  // Read and execute without write: files in the folder can be opened, but none can be created,
  // renamed or deleted, and that includes SQLite's own side files.
  fs::permissions(store_path().parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
  const std::string before = read_file(store_path());
  {
    PrefStore store(store_path(), collect());
    ASSERT_EQ(problems_.size(), 1u);
    EXPECT_NE(problems_[0].find(store_path().string()), std::string::npos);
    EXPECT_EQ(store.get_int("coin", 0), 900);
    store.set_int("coin", 1000);
    store.commit();
    EXPECT_EQ(store.get_int("coin", 0), 1000);
  }
  // TearDown unlocks only the top folder, so without this the files in here could not be deleted.
  fs::permissions(store_path().parent_path(), fs::perms::owner_all);
  EXPECT_EQ(read_file(store_path()), before);
  EXPECT_FALSE(fs::exists(with_suffix(store_path(), ".corrupt")));
}

}  // namespace
