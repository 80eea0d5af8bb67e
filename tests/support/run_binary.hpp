// Runs the game binary and collects what it printed and how it ended.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testing_support {

struct RunResult {
  int status = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

inline std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs `program` with `args` (already quoted where needed), with no display unless `keep_display`.
inline RunResult run_program(const std::string& program, const std::string& args,
                             const std::filesystem::path& scratch, bool keep_display = false) {
  auto err_file = scratch / "stderr.txt";
  // With a display, the display's system libraries (Mesa, D-Bus) keep a few allocations until the
  // process ends; a sanitizer build must not count those as the game's.
  std::string cmd = std::string(keep_display ? "env ASAN_OPTIONS=detect_leaks=0 " : "env -u DISPLAY ") +
                    quote(program) + " " + args + " 2>" + quote(err_file.string());
  RunResult r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  std::ifstream e(err_file);
  std::stringstream ss;
  ss << e.rdbuf();
  r.err = ss.str();
  return r;
}

// The game binary.
inline RunResult run_zorbelin(const std::string& args, const std::filesystem::path& scratch,
                              bool keep_display = false) {
  return run_program(ZORBELIN_BIN, args, scratch, keep_display);
}

}  // namespace testing_support
