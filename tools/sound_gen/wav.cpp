#include "wav.hpp"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace sound_gen {

namespace {

void put16(std::vector<char>& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}

void put32(std::vector<char>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void tag(std::vector<char>& out, const char* four) {
  out.insert(out.end(), four, four + 4);
}

}  // namespace

bool write_wav(const std::filesystem::path& path, const Buffer& mono) {
  auto data_bytes = static_cast<std::uint32_t>(mono.size() * 2);
  auto rate = static_cast<std::uint32_t>(mono.rate);
  std::vector<char> out;
  out.reserve(44 + data_bytes);
  tag(out, "RIFF");
  put32(out, 36 + data_bytes);
  tag(out, "WAVE");
  tag(out, "fmt ");
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // channels
  put32(out, rate);
  put32(out, rate * 2);  // bytes per second
  put16(out, 2);         // bytes per frame
  put16(out, 16);
  tag(out, "data");
  put32(out, data_bytes);
  for (double s : mono.samples) {
    long v = std::lround(std::clamp(s, -1.0, 1.0) * 32767);
    put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
  }
  // Written beside the target and renamed, so that an interrupted build never leaves half a file
  // that the next build would take as up to date.
  std::filesystem::path partial = path;
  partial += ".partial";
  {
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    if (!file.write(out.data(), static_cast<std::streamsize>(out.size()))) return false;
  }
  std::error_code ec;
  std::filesystem::rename(partial, path, ec);
  return !ec;
}

}  // namespace sound_gen
