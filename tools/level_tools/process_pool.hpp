// Runs many child processes side by side, a few at a time, and collects how each ended.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace level_tools {

struct Job {
  std::vector<std::string> argv;   // argv[0] is the program's path
  std::filesystem::path out_file;  // standard output goes here (empty: discarded)
  std::filesystem::path err_file;  // standard error goes here (empty: discarded)
  // Environment entries to drop ("DISPLAY") for this child.
  std::vector<std::string> unset_env;
};

struct JobResult {
  int status = -1;    // exit status; -1 when the child could not start or was killed by a signal
  std::string error;  // why it could not start or how it died
};

// How many processes to run at once: `requested` when positive, else one per core.
int job_count(int requested);

// Runs every job, at most `jobs` at a time, and returns their results in the jobs' order. `on_done`
// (optional) is called in the parent as each one ends, in the order they end.
std::vector<JobResult> run_jobs(const std::vector<Job>& all, int jobs,
                                const std::function<void(std::size_t index, const JobResult&)>& on_done = {});

}  // namespace level_tools
