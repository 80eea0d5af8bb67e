#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

namespace {

namespace fs = std::filesystem;
using engine::PrefStore;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Appends piecewise: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string at -O3.
std::string numbered(std::string prefix, int n) {
  return prefix.append(std::to_string(n));
}

fs::path with_suffix(const fs::path& path, const std::string& suffix) {
  return path.string() + suffix;
}

class PrefStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zorbelin-prefs-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }

  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

  // One folder down, so that every test also covers the creation of missing parent folders.
  fs::path store_path() const { return dir_ / "save" / "prefs.db"; }

  std::function<void(const std::string&)> collect() {
    return [this](const std::string& line) { problems_.push_back(line); };
  }

  fs::path dir_;
  std::vector<std::string> problems_;
};

TEST_F(PrefStoreTest, MissingKeyReturnsTheDefaultOfEachCallSite) {
  PrefStore store(store_path(), collect());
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
    store.set_int("coin", 1);
    for (const auto& [key, value] : cases) {
      store.set_int(key, value);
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

// The child writes without ever calling commit() or running a destructor, reports each write that
// returned, and is killed mid-stream. Every reported write must be in the file.
TEST_F(PrefStoreTest, WriteThatReturnedSurvivesKillNine) {
  constexpr int kWrites = 2000;
  constexpr int kKillAfter = 300;
  const auto key = [](int i) { return numbered("key", i); };
  const auto value = [](int i) { return static_cast<int>(static_cast<unsigned>(i) * 2654435761u); };

  const fs::path path = store_path();
  int acks[2];
  ASSERT_EQ(pipe(acks), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(acks[0]);
    auto* store = new PrefStore(path);  // never deleted: the process dies first
    for (int i = 0; i < kWrites; ++i) {
      store->set_int(key(i), value(i));
      store->set_int("last", i);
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

  PrefStore reopened(path, collect());
  EXPECT_TRUE(problems_.empty());
  for (int i = 0; i < kKillAfter; ++i) ASSERT_EQ(reopened.get_int(key(i), 0), value(i)) << key(i);
  const int last = reopened.get_int("last", -1);
  EXPECT_GE(last, kKillAfter - 1);
  // Whatever got further than the acknowledgements must be whole, never torn.
  for (int i = kKillAfter; i <= last; ++i) ASSERT_EQ(reopened.get_int(key(i), 0), value(i)) << key(i);
}

// Far more writes than one checkpoint's worth: commit() must copy the WAL back into the file itself
// while the store stays open, so that the WAL does not grow for the whole session.
TEST_F(PrefStoreTest, CommitCheckpointsALongSessionIntoTheMainFile) {
  constexpr int kWrites = 1500;
  PrefStore store(store_path(), collect());
  for (int i = 0; i < kWrites; ++i) {
    store.set_int(numbered("k", i), i);
    if (i % 100 == 99) store.commit();
  }
  const fs::path copy = dir_ / "main-file-only.db";
  fs::copy_file(store_path(), copy);
  PrefStore main_file_only(copy, collect());
  EXPECT_TRUE(problems_.empty());
  EXPECT_EQ(main_file_only.get_int("k0", -1), 0);
  EXPECT_EQ(main_file_only.get_int("k999", -1), 999);
  EXPECT_GE(main_file_only.entries().size(), 1000u);
}

// Another program (a save editor, say) holding the write lock makes writes fail for a while. The
// values must stay readable, be reported once, and reach the file once the lock is gone.
TEST_F(PrefStoreTest, WritesBlockedByAnotherWriterAreKeptAndSavedLater) {
  PrefStore store(store_path(), collect());
  store.set_int("coin", 10);
  store.commit();

  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(store_path().c_str(), &raw), SQLITE_OK);
  engine::SqliteDb other(raw);
  ASSERT_EQ(sqlite3_exec(other.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  store.set_int("coin", 20);
  store.set_int("level_unlock", 3);
  EXPECT_EQ(store.get_int("coin", 0), 20);
  EXPECT_EQ(store.get_int("level_unlock", 1), 3);
  ASSERT_EQ(problems_.size(), 1u);
  EXPECT_NE(problems_[0].find(store_path().string()), std::string::npos);
  other.reset();

  store.commit();
  PrefStore reader(store_path(), collect());  // a second connection sees only what reached the file
  EXPECT_EQ(reader.get_int("coin", 0), 20);
  EXPECT_EQ(reader.get_int("level_unlock", 1), 3);
  EXPECT_EQ(problems_.size(), 1u);
}

struct CorruptCase {
  std::string name;
  // Builds the bad file's bytes; `scratch` is a free path in the test folder.
  std::function<std::string(const fs::path& scratch)> bytes;
  std::string wal_bytes;  // a -wal left beside it, if not empty
};

std::string garbage(std::size_t size) {
  std::string bytes;
  unsigned state = 12345;
  for (std::size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    bytes.push_back(static_cast<char>(state >> 16));
  }
  return bytes;
}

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
    PrefStore store(scratch);
    for (int i = 0; i < 400; ++i) store.set_int(numbered("mission_1_", i), i);
  }
  std::string bytes = read_file(scratch);
  EXPECT_GT(bytes.size(), 8192u);
  for (std::size_t i = 4096 + 8; i < 8192; ++i) bytes[i] = '\xAB';
  return bytes;
}

class PrefStoreCorruptTest : public PrefStoreTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(PrefStoreCorruptTest, IsMovedAsideWithOneMessageAndPlayStartsFromDefaults) {
  const CorruptCase& bad = GetParam();
  const fs::path path = store_path();
  const fs::path corrupt = with_suffix(path, ".corrupt");
  const std::string bytes = bad.bytes(dir_ / "scratch.db");
  fs::create_directories(path.parent_path());
  write_file(path, bytes);
  if (!bad.wal_bytes.empty()) write_file(with_suffix(path, "-wal"), bad.wal_bytes);
  write_file(corrupt, "an older corrupt store");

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
  EXPECT_EQ(reopened.get_int("coin", 0), 300);
  EXPECT_EQ(read_file(corrupt), bytes);
}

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

TEST_F(PrefStoreTest, PathThatIsAFolderIsMovedAside) {
  fs::create_directories(store_path());
  {
    PrefStore store(store_path(), collect());
    ASSERT_EQ(problems_.size(), 1u);
    EXPECT_NE(problems_[0].find(store_path().string()), std::string::npos);
    EXPECT_TRUE(fs::is_directory(with_suffix(store_path(), ".corrupt")));
    store.set_int("music", 0);
  }
  PrefStore reopened(store_path(), collect());
  EXPECT_EQ(reopened.get_int("music", 1), 0);
  EXPECT_EQ(problems_.size(), 1u);
}

TEST_F(PrefStoreTest, UnreadableFileIsMovedAside) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
  fs::create_directories(store_path().parent_path());
  write_file(store_path(), "secret");
  fs::permissions(store_path(), fs::perms::none);
  PrefStore store(store_path(), collect());
  ASSERT_EQ(problems_.size(), 1u);
  EXPECT_NE(problems_[0].find(store_path().string()), std::string::npos);
  EXPECT_TRUE(fs::exists(with_suffix(store_path(), ".corrupt")));
  EXPECT_EQ(store.get_int("coin", 0), 0);
}

TEST_F(PrefStoreTest, WithoutAWritableFolderItWorksInMemoryAndSaysSoOnce) {
  write_file(dir_ / "save", "a file where the folder should be");
  PrefStore store(store_path(), collect());
  ASSERT_EQ(problems_.size(), 1u);
  EXPECT_NE(problems_[0].find(store_path().string()), std::string::npos);
  EXPECT_EQ(store.get_int("coin", 0), 0);
  store.set_int("coin", 40);
  store.set_int("Coin", 2);
  store.commit();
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
  fs::permissions(store_path().parent_path(), fs::perms::owner_all);
  EXPECT_EQ(read_file(store_path()), before);
  EXPECT_FALSE(fs::exists(with_suffix(store_path(), ".corrupt")));
}

}  // namespace
