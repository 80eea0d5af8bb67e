#include "platform/prefs/write_log.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace engine {

namespace {

// Written out and mapped at open, so that an append is a copy into memory the file already has: the
// kernel sees it only when it writes the page back (every few seconds), not at every write. Past the
// end of the mapping (writes the store's thread has not saved for a long while) appends go through
// pwrite.
constexpr std::int64_t kCapacity = 64 * 1024;
// The file starts with its magic and the boot it was written in (see open()); the records follow.
constexpr std::array<char, 8> kMagic = {'Z', 'B', 'W', 'R', 'I', 'T', 'E', '1'};
constexpr std::size_t kFileHead = 64;
constexpr std::size_t kBootIdSize = kFileHead - kMagic.size();
// A record: checksum (4), key length (2), sequence number (8), value (4), then the key's bytes.
constexpr std::size_t kHead = 4 + 2 + 8 + 4;
constexpr std::size_t kMaxKey = 4096;

std::uint32_t checksum(const char* bytes, std::size_t size) {
  std::uint32_t h = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) {
    h ^= static_cast<unsigned char>(bytes[i]);
    h *= 16777619u;
  }
  return h;
}

template <typename T>
void put(std::string& out, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i)
    out.push_back(static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xff));
}

template <typename T>
T get(const char* in) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i)
    v |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[i])) << (8 * i);
  return static_cast<T>(v);
}

struct Scan {
  bool ours = false;  // the magic is there
  std::string boot;
  std::vector<WriteLog::Entry> entries;
  std::int64_t end = static_cast<std::int64_t>(kFileHead);
  std::uint64_t last_seq = 0;
};

Scan scan(std::string_view bytes) {
  Scan out;
  if (bytes.size() < kFileHead || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) return out;
  out.ours = true;
  const std::string_view boot = bytes.substr(kMagic.size(), kBootIdSize);
  out.boot = std::string(boot.substr(0, boot.find('\0')));
  std::size_t at = kFileHead;
  while (bytes.size() - at >= kHead) {
    const char* p = bytes.data() + at;
    const auto key_size = get<std::uint16_t>(p + 4);
    const auto seq = get<std::uint64_t>(p + 6);
    if (key_size > kMaxKey || bytes.size() - at - kHead < key_size) break;
    if (get<std::uint32_t>(p) != checksum(p + 4, kHead - 4 + key_size)) break;
    if (seq == 0 || (out.last_seq != 0 && seq != out.last_seq + 1)) break;
    out.entries.push_back({std::string(p + kHead, key_size), get<std::int32_t>(p + 14)});
    out.last_seq = seq;
    at += kHead + key_size;
    out.end = static_cast<std::int64_t>(at);
  }
  return out;
}

// Which boot of the machine this is: what a log holds can be trusted only within the boot that wrote
// it (see open()). Empty where the system does not say.
std::string this_boot() {
  std::ifstream in("/proc/sys/kernel/random/boot_id");
  std::string id;
  std::getline(in, id);
  return id.substr(0, kBootIdSize - 1);
}

std::string errno_text() {
  return std::generic_category().message(errno);
}

bool write_all(int fd, const char* bytes, std::size_t size, std::int64_t at) {
  while (size > 0) {
    const ssize_t n = pwrite(fd, bytes, size, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
    at += n;
  }
  return true;
}

}  // namespace

std::unique_ptr<WriteLog> WriteLog::open(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  std::unique_ptr<WriteLog> log(new WriteLog(path, fd));
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flock(fd, LOCK_EX | LOCK_NB) != 0) return nullptr;
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  // Within one boot the file's pages are the kernel's, exactly as the killed process left them. After a
  // power cut or a crash of the machine they are whatever reached the disk, which may be records of
  // an earlier round of the log that the store had long saved, and newer ones: those are not played
  // back over what the store itself made durable.
  const std::string boot = this_boot();
  Scan found = scan(bytes);
  const bool kept = found.ours && found.boot == boot;
  if (kept) {
    log->leftovers_ = std::move(found.entries);
    log->end_ = found.end;
    log->seq_ = found.last_seq;
  } else {
    log->end_ = static_cast<std::int64_t>(kFileHead);
    log->dropped_ = found.entries.size();
  }
  // A log started afresh is written out whole: no record of before can follow a new one. On a full
  // disk the appends simply grow the file, through pwrite.
  bool whole = kept && st.st_size >= kCapacity;
  if (!whole) {
    std::string head(static_cast<std::size_t>(kCapacity), '\0');
    std::copy(kMagic.begin(), kMagic.end(), head.begin());
    std::copy(boot.begin(), boot.end(), head.begin() + kMagic.size());
    const std::int64_t from = kept ? st.st_size : 0;
    whole = write_all(fd, head.data() + from, head.size() - static_cast<std::size_t>(from), from);
    if (!kept && st.st_size > kCapacity) whole = whole && ftruncate(fd, kCapacity) == 0;
  }
  if (whole) {
    void* map = mmap(nullptr, static_cast<std::size_t>(kCapacity), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map != MAP_FAILED) {
      log->map_ = static_cast<char*>(map);
      // The first write to each page takes the kernel's page fault: here rather than in a frame.
      for (std::int64_t at = 0; at < kCapacity; at += 4096) {
        volatile char* byte = log->map_ + at;
        *byte = *byte;
      }
    }
  }
  return log;
}

WriteLog::~WriteLog() {
  unmap();
  if (fd_ >= 0) close(fd_);
}

void WriteLog::unmap() {
  if (map_ != nullptr) munmap(map_, static_cast<std::size_t>(kCapacity));
  map_ = nullptr;
}

std::uint64_t WriteLog::append(std::string_view key, int value, std::string* why) {
  if (key.size() > kMaxKey) {
    *why = "a key longer than " + std::to_string(kMaxKey) + " bytes";
    return 0;
  }
  const std::uint64_t seq = seq_ + 1;
  record_.clear();
  put(record_, std::uint32_t{0});
  put(record_, static_cast<std::uint16_t>(key.size()));
  put(record_, seq);
  put(record_, static_cast<std::uint32_t>(value));
  record_.append(key);
  const std::uint32_t sum = checksum(record_.data() + 4, record_.size() - 4);
  for (std::size_t i = 0; i < 4; ++i) record_[i] = static_cast<char>((sum >> (8 * i)) & 0xff);
  // A process killed halfway through leaves a record the checksum rejects.
  if (map_ != nullptr && end_ + static_cast<std::int64_t>(record_.size()) <= kCapacity) {
    std::memcpy(map_ + end_, record_.data(), record_.size());
  } else if (!write_all(fd_, record_.data(), record_.size(), end_)) {
    *why = errno_text();
    return 0;
  }
  end_ += static_cast<std::int64_t>(record_.size());
  seq_ = seq;
  return seq;
}

void WriteLog::restart() {
  end_ = static_cast<std::int64_t>(kFileHead);
  restarted_at_ = seq_;
  leftovers_.clear();
}

void WriteLog::remove() {
  unmap();
  ::unlink(path_.c_str());
  close(fd_);
  fd_ = -1;
}

std::vector<WriteLog::Entry> WriteLog::parse(std::string_view bytes) {
  return scan(bytes).entries;
}

}  // namespace engine
