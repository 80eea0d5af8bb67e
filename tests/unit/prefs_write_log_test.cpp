#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/prefs/write_log.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using engine::WriteLog;
using Entries = std::vector<WriteLog::Entry>;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct LogCase {
  const char* name;
  // Writes through the log; returns what a store opening the file afterwards must play back.
  std::function<Entries(WriteLog&)> write;
  // Then damages the bytes as a kill, a crash or the disk might.
  std::function<void(std::string&)> damage;
};

Entries append_all(WriteLog& log, const Entries& entries) {
  std::string why;
  for (const auto& e : entries) EXPECT_NE(log.append(e.key, e.value, &why), 0u) << why;
  return entries;
}

const Entries kThree = {{"coin", 10}, {"level_unlock", 4}, {"mission_1_12", 1}};

// What a store finds in its log after the run that wrote it was killed: the records that were whole,
// in order, and nothing from before the log last started again.
TEST(PrefsWriteLog, AKilledRunsLogGivesBackItsWholeRecordsInOrder) {
  const std::vector<LogCase> cases = {
      {"as written", [](WriteLog& log) { return append_all(log, kThree); }, [](std::string&) {}},
      // The records follow the file's 64-byte head; a record is 18 bytes and its key: these are 22, 30
      // and 30 long.
      {"the last record torn",
       [](WriteLog& log) {
         append_all(log, kThree);
         return Entries{kThree[0], kThree[1]};
       },
       [](std::string& bytes) { bytes.resize(64 + 22 + 30 + 29); }},
      {"a flipped bit in the second record",
       [](WriteLog& log) {
         append_all(log, kThree);
         return Entries{kThree[0]};
       },
       [](std::string& bytes) { bytes[64 + 22 + 10] ^= 0x20; }},
      {"longer records from before a restart",
       [](WriteLog& log) {
         append_all(log,
                    {{"a_long_key_written_first", 1}, {"another_long_key_written", 2}, {"third_one", 3}});
         log.restart();
         return append_all(log, {{"coin", 7}, {"coin", 8}});
       },
       [](std::string&) {}},
      {"whole records from before a restart, right after the new one",
       [](WriteLog& log) {
         append_all(log, {{"ab", 1}, {"cd", 2}, {"ef", 3}});
         log.restart();
         return append_all(log, {{"xy", 9}});
       },
       [](std::string&) {}},
      {"nothing but zeros", [](WriteLog&) { return Entries{}; }, [](std::string&) {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    const fs::path path = dir.path() / "prefs.db-writes";
    Entries expected;
    {
      auto log = WriteLog::open(path);
      ASSERT_NE(log, nullptr);
      expected = c.write(*log);
    }
    std::string bytes = read_file(path);
    c.damage(bytes);
    EXPECT_EQ(WriteLog::parse(bytes), expected);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    auto reopened = WriteLog::open(path);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->leftovers(), expected);
  }
}

}  // namespace
