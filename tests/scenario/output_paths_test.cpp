// The files a run is pointed at: a store that is not a file, and a report or screenshot that cannot
// be written, each end the run with status 2 and one message naming the path.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"

using testing_support::quote;
using testing_support::run_zorbelin;
using testing_support::TempDir;

namespace {

namespace fs = std::filesystem;

// Appends piecewise: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string at -O3.
std::string in_quotes(const std::string& text) {
  std::string out = "\"";
  out += text;
  out += '"';
  return out;
}

// head is taken by value so that a literal becomes a string that can be appended to, avoiding
// operator+ as in_quotes does.
std::string joined(std::string head, const std::string& tail) {
  return head.append(tail);
}

// Every test works in a folder of its own, with a usable store path for the cases where the store
// is not what fails.
struct OutputPaths : ::testing::Test {
  TempDir dir;
  std::string prefs = quote((dir.path() / "prefs.db").string());

  // A DISPLAY that is set but empty counts as no display.
  static bool has_display() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
  }
  // A window run; the display's system libraries keep a few allocations to the end of the process.
  testing_support::RunResult run_window(const std::string& args) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Options already set are kept, and the added one comes last so that it wins. The variable is
    // set in the test process itself, so later runs inherit it too.
    setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
    return run_zorbelin("--prefs " + prefs + " " + args, dir.path(), /*keep_display=*/true);
  }
};

TEST_F(OutputPaths, AStoreThatIsNotAFileIsRefusedHeadlessAndLeftAsItWas) {
  const fs::path folder = dir.path() / "folder";
  // The inner folder is there to show afterwards that the refused store's contents were not
  // touched.
  fs::create_directories(folder / "keep");
  const fs::path fifo = dir.path() / "pipe";
  // Without the pipe this case would test a path that does not exist, so a failure stops the test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path link = dir.path() / "link";
  fs::create_directory_symlink(folder, link);
  const fs::path wal_folder = dir.path() / "walled.db";
  // Only the neighbour is made, under the name SQLite gives a write-ahead log; walled.db itself
  // does not exist. The suffix is added to the string because a path's / would make a child.
  fs::create_directories(wal_folder.string() + "-wal");

  struct Case {
    fs::path store;
    const char* message;
  };
  const Case cases[] = {
      {folder, "it is a folder, not a regular file"},
      {fifo, "it is a FIFO, not a regular file"},
      {link, "it is a symlink to a folder, not a regular file"},
      {wal_folder, "-wal\" beside it is a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.store.string());
    auto r =
        run_zorbelin("--headless --scene Game --seconds 0.1 --prefs " + quote(c.store.string()), dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(in_quotes(c.store.string())), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // One newline means one message, with no second complaint from a later stage.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  EXPECT_TRUE(fs::is_directory(folder / "keep"));
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_symlink(link));
  // The refusal has to come before a new store is created at this path.
  EXPECT_FALSE(fs::exists(wal_folder));
  // None of these paths may be treated as a damaged store and moved aside under another name.
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().string().find(".corrupt"), std::string::npos) << entry.path();
  }
}

TEST_F(OutputPaths, AnEmptyFileNameIsAnError) {
  for (const char* option : {"--prefs", "--report", "--screenshot"}) {
    SCOPED_TRACE(option);
    // The arguments pass through a shell, where the two single quotes become an empty argument
    // instead of vanishing.
    auto r = run_zorbelin(std::string("--headless --scene Game --seconds 0.1 ") + option + " ''", dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(std::string(option) + " \"\": expected a file name"), std::string::npos) << r.err;
  }
}

TEST_F(OutputPaths, AReportThatCannotBeWrittenSaysWhere) {
  const std::string missing = (dir.path() / "no such folder" / "out.json").string();
  struct Case {
    std::string report;
    std::string message;
  };
  // The three targets fail differently: the first has no parent folder, the second opens but
  // refuses the data, and the third is itself a folder. /dev/full therefore catches a writer that
  // checks only whether the file opened.
  const Case cases[] = {
      {missing, joined("cannot write the report to ", in_quotes(missing))},
      {"/dev/full", "cannot write the report to \"/dev/full\" (No space left on device)"},
      {dir.path().string(), joined("cannot write the report to ", in_quotes(dir.path().string()))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    auto r = run_zorbelin(
        "--headless --scene Game --seconds 0.1 --prefs " + prefs + " --report " + quote(c.report),
        dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // The redirection is part of the shell command, so the report goes to a standard output that
  // accepts no data.
  auto r = run_zorbelin("--headless --scene Game --seconds 0.1 --prefs " + prefs + " --report - >/dev/full",
                        dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("cannot write the report to standard output"), std::string::npos) << r.err;
}

TEST_F(OutputPaths, AScreenshotThatCannotBeTakenSaysSo) {
  if (!has_display()) GTEST_SKIP() << "no display";
  const std::string missing = (dir.path() / "no such folder" / "shot.png").string();
  // The menu's quit prompt ends the run well before the picture's second.
  const fs::path quit = dir.write("quit.txt", "at 0.2 key back\nat 0.4 click /Canvas/pn_quit/btn_yes\n");
  const std::string early = (dir.path() / "early.png").string();
  struct Case {
    std::string args;
    std::string message;
    std::string file;  // must not exist afterwards
  };
  // The first two runs reach the picture but cannot save it. The third quits at 0.4 seconds, long
  // before its picture at 2, and must say that the file was not written.
  const Case cases[] = {
      {"--level 1 --seconds 0.2 --screenshot " + quote(missing),
       joined("cannot save the screenshot to ", in_quotes(missing)), missing},
      {"--level 1 --seconds 0.2 --screenshot /dev/full", "cannot save the screenshot to \"/dev/full\"", ""},
      {"--seconds 2 --script " + quote(quit.string()) + " --screenshot " + quote(early),
       joined("before the screenshot was taken; ", in_quotes(early)) + " was not written", early},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    auto r = run_window(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // /dev/full exists whatever the run does, so its case leaves the name empty and skips this
    // check.
    if (!c.file.empty()) {
      EXPECT_FALSE(fs::exists(c.file));
    }
  }
}

TEST_F(OutputPaths, AScreenshotRunWritesItsReport) {
  if (!has_display()) GTEST_SKIP() << "no display";
  const fs::path shot = dir.path() / "shot.png";
  const fs::path report = dir.path() / "report.json";
  auto r = run_window("--level 1 --seconds 0.5 --screenshot " + quote(shot.string()) + " --report " +
                      quote(report.string()));
  ASSERT_EQ(r.status, 0) << r.err;
  // file_size throws when the file is missing, so this line also covers a picture that was never
  // written.
  EXPECT_GT(fs::file_size(shot), 0u);
  const auto json = nlohmann::json::parse(std::ifstream(report));
  EXPECT_EQ(json["scene"], "Game");
  EXPECT_EQ(json["level"], 1);
  // Half a second at 60 frames a second is 30 frames. The count is exact in a window too, so it
  // must not depend on how fast the machine draws.
  EXPECT_EQ(json["frames"], 30);
  EXPECT_DOUBLE_EQ(json["time"].get<double>(), 0.5);
}

}  // namespace
