// The one error a broken data file gives: which file, where in it, and what is wrong.
#pragma once

#include <stdexcept>
#include <string>

namespace engine {

class DataError : public std::runtime_error {
 public:
  DataError(std::string file, std::string json_path, const std::string& what)
      : std::runtime_error(file + ": at " + (json_path.empty() ? "/" : json_path) + ": " + what),
        file_(std::move(file)),
        json_path_(std::move(json_path)) {}
  const std::string& file() const { return file_; }
  const std::string& json_path() const { return json_path_; }

 private:
  std::string file_;
  std::string json_path_;
};

}  // namespace engine
