/*
 * Starts child processes up to a limit and refills free slots as children exit. Each job's index
 * ties its pid, while it runs, to its slot in the results, so completion order doesn't disturb the
 * returned order. A failed start is recorded as a result and the remaining jobs still run.
 */
#include "process_pool.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <thread>

extern char** environ;

namespace level_tools {

int job_count(int requested) {
  if (requested > 0) return requested;
  unsigned n = std::thread::hardware_concurrency();
  // hardware_concurrency() may return 0 when the core count is unknown.
  return n == 0 ? 2 : static_cast<int>(n);
}

namespace {

std::vector<std::string> environment_without(const std::vector<std::string>& names) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    std::string entry = *e;
    bool drop = false;
    // Including the "=" makes this match whole names: "DISPLAY" compares eight characters, so
    // DISPLAY=:0 goes but DISPLAY_X=1 stays.
    for (const auto& n : names) drop |= entry.compare(0, n.size() + 1, n + "=") == 0;
    if (!drop) env.push_back(entry);
  }
  return env;
}

pid_t start(const Job& job, std::string& error) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  auto redirect = [&](int fd, const std::filesystem::path& file) {
    const char* path = file.empty() ? "/dev/null" : file.c_str();
    posix_spawn_file_actions_addopen(&actions, fd, path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  };
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  redirect(STDOUT_FILENO, job.out_file);
  redirect(STDERR_FILENO, job.err_file);
  std::vector<char*> argv;
  for (const auto& a : job.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env_strings = environment_without(job.unset_env);
  std::vector<char*> env;
  // These pointers reach into env_strings, which must stay alive and unchanged until posix_spawn
  // returns.
  for (auto& e : env_strings) env.push_back(e.data());
  env.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number directly, so strerror gets rc, not errno.
  if (rc != 0) {
    error = "cannot start " + job.argv[0] + ": " + std::strerror(rc);
    return -1;
  }
  return pid;
}

}  // namespace

std::vector<JobResult> run_jobs(const std::vector<Job>& all, int jobs,
                                const std::function<void(std::size_t, const JobResult&)>& on_done) {
  std::vector<JobResult> results(all.size());
  std::map<pid_t, std::size_t> running;
  std::size_t next = 0;
  // At least one slot, or the loop would never start anything.
  const std::size_t limit = static_cast<std::size_t>(std::max(1, jobs));
  while (next < all.size() || !running.empty()) {
    while (next < all.size() && running.size() < limit) {
      std::string error;
      pid_t pid = start(all[next], error);
      if (pid < 0) {
        results[next].error = error;
        if (on_done) on_done(next, results[next]);
      } else {
        running[pid] = next;
      }
      ++next;
    }
    // Empty here means every remaining job failed to start, so there is nothing to wait for.
    if (running.empty()) continue;
    int st = 0;
    // Waits for any child of this process, so a pid not started here can turn up and is skipped
    // below.
    pid_t pid = ::waitpid(-1, &st, 0);
    if (pid < 0) break;
    auto it = running.find(pid);
    if (it == running.end()) continue;
    JobResult& r = results[it->second];
    if (WIFEXITED(st)) {
      r.status = WEXITSTATUS(st);
    } else if (WIFSIGNALED(st)) {
      r.error = std::string("killed by signal ") + strsignal(WTERMSIG(st));
    }
    // Copied out first, because erasing invalidates the iterator; r stays valid since it refers
    // into results.
    std::size_t index = it->second;
    running.erase(it);
    if (on_done) on_done(index, r);
  }
  return results;
}

}  // namespace level_tools
