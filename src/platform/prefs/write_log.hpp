#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The store's latest writes, kept in a small file beside it ("<store>-writes") until the store's own
// file holds them durably. Appending is a copy into the file's pages, mapped when the log opened, so
// it neither allocates on the disk nor enters the kernel nor takes any of SQLite's locks: the frame
// that saves never waits, and the write survives the process being killed the moment append()
// returns (the pages are the kernel's).
//
// Each record carries a sequence number and a checksum. Reading stops at the first record that is
// torn, fails its checksum or does not follow its predecessor, so what a restart (writing from the
// start again) left behind is never read as new. Replaying records the store already holds changes
// nothing: they are the same values in the same order.
class WriteLog {
 public:
  struct Entry {
    std::string key;
    int value;
    bool operator==(const Entry&) const = default;
  };

  // Opens or creates the log at `path` and locks it for this store. Returns null when another open
  // store holds it or it cannot be made: the store then writes into its own file as it goes.
  static std::unique_ptr<WriteLog> open(const std::filesystem::path& path);
  ~WriteLog();

  WriteLog(const WriteLog&) = delete;
  WriteLog& operator=(const WriteLog&) = delete;

  // What a run that ended without syncing (a killed one) left in the log, oldest first. They stay in
  // the log until restart().
  const std::vector<Entry>& leftovers() const { return leftovers_; }
  // How many records a log from before the machine last started held: not played back (see open()).
  std::size_t dropped() const { return dropped_; }

  // Appends one write and returns its sequence number, or 0 when the file refused it (`why` set).
  std::uint64_t append(std::string_view key, int value, std::string* why);
  std::uint64_t last_seq() const { return seq_; }
  // Whether anything was appended (or left) since the last restart.
  bool empty() const { return leftovers_.empty() && seq_ == restarted_at_; }
  // Next appends start again at the beginning: only once everything appended so far is durable in the
  // store itself.
  void restart();
  // Deletes the file: the store closed with everything synced.
  void remove();

  // The records of a log's bytes, as open() reads them (whatever boot wrote them).
  static std::vector<Entry> parse(std::string_view bytes);

 private:
  WriteLog(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
  void unmap();

  std::filesystem::path path_;
  int fd_ = -1;
  char* map_ = nullptr;  // the file's first bytes, shared with the kernel's page cache
  std::int64_t end_ = 0;
  std::uint64_t seq_ = 0;
  std::uint64_t restarted_at_ = 0;  // seq_ at the last restart
  std::size_t dropped_ = 0;
  std::vector<Entry> leftovers_;
  std::string record_;  // reused buffer
};

}  // namespace engine
