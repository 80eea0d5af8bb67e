/*
 * Runs the game program headless and judges it from outside, by its exit status, its error text
 * and the JSON report that "--report -" sends to standard output. A test writes its script or data
 * into the fixture's temporary folder, builds a command line, runs it and reads the result. The
 * store file named by --prefs is what carries state between runs, so tests either share one on
 * purpose or give each run its own. Refused input is expected to end with status 2 and a message
 * naming the option, or the file and line, at fault.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"

using testing_support::quote;
using testing_support::run_zorbelin;
using testing_support::TempDir;

namespace {

// dir must stay declared before prefs, because members are initialised in declaration order and
// prefs is built from dir's path. gtest makes a new fixture object for each test, so stores do not
// leak from one test to another.
struct HeadlessRunner : ::testing::Test {
  TempDir dir;
  std::string prefs = quote((dir.path() / "prefs.db").string());
};

TEST_F(HeadlessRunner, ReportHasTheDocumentedSections) {
  auto r = run_zorbelin("--headless --scene Game --seconds 1 --tree --report - --prefs " + prefs, dir.path());
  // Stops the test when the run failed; parsing would otherwise throw on missing output and hide
  // the error text.
  ASSERT_EQ(r.status, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  for (const char* key : {"scene", "level", "time", "frames", "result", "mode", "counters", "stats", "prefs",
                          "log", "events", "tree"})
    EXPECT_TRUE(j.contains(key)) << key;
  EXPECT_EQ(j["scene"], "Game");
  // Headless time moves in fixed steps of 1/60 s, so one second is exactly 60 frames however fast
  // the machine is.
  EXPECT_EQ(j["frames"], 60);
  EXPECT_DOUBLE_EQ(j["time"].get<double>(), 1.0);
  for (const char* c : {"bullet", "grenade", "molotov", "tesla"}) EXPECT_TRUE(j["counters"].contains(c)) << c;
}

TEST_F(HeadlessRunner, SameScriptTwiceGivesIdenticalReports) {
  auto script = dir.write("shots.txt",
                          "# aim, fire, tap a key\n"
                          "at 0.1 down 1 1\n"
                          "at 0.2 move 2.5 1.5   # drag\n"
                          "at 0.3 up\n"
                          "at 0.4 key back\n"
                          "at 0.9 end\n");
  // The store path is left off the end so that each run can add its own. With a shared store the
  // second run would start from what the first one saved, and the reports could differ for that
  // reason alone.
  std::string args = "--headless --scene Game --script " + quote(script.string()) + " --report - --prefs ";
  auto a = run_zorbelin(args + quote((dir.path() / "a.db").string()), dir.path());
  auto b = run_zorbelin(args + quote((dir.path() / "b.db").string()), dir.path());
  ASSERT_EQ(a.status, 0) << a.err;
  // The whole text is compared, so a changed order of keys or events fails as well as a changed
  // value.
  EXPECT_EQ(a.out, b.out);
  auto j = nlohmann::json::parse(a.out);
  // No --seconds is given here; the length comes from the script's last line.
  EXPECT_NEAR(j["time"].get<double>(), 0.9, 1e-9) << "an end command stops the run";
}

TEST_F(HeadlessRunner, SetValuesAreWrittenAndSurviveIntoTheNextRun) {
  // The second key has a space in it, so KEY=VALUE is quoted as one argument.
  auto first = run_zorbelin("--headless --scene Game --seconds 0.1 --prefs " + prefs +
                                " --set coin=123 --set " + quote("Level Patrons=2"),
                            dir.path());
  ASSERT_EQ(first.status, 0) << first.err;
  // No --set this time: the values in this report can only have come from the store file that the
  // first run left.
  auto second = run_zorbelin("--headless --scene Game --seconds 0.1 --report - --prefs " + prefs, dir.path());
  ASSERT_EQ(second.status, 0) << second.err;
  auto j = nlohmann::json::parse(second.out);
  EXPECT_EQ(j["prefs"]["coin"], 123);
  EXPECT_EQ(j["prefs"]["Level Patrons"], 2);
}

// A script states the store it needs; the command line's own values go over it.
TEST_F(HeadlessRunner, AScriptsSetLinesAreWrittenBeforeTheSceneStarts) {
  // coin is given twice, 5 here and 9 on the command line, to show which one wins. --set comes
  // before --script among the arguments, so the result does not rest on the script being read
  // first.
  auto script =
      dir.write("shots.txt", "set \"Level Tesla\" 2\nset tutorial7 1   # seen\nset coin 5\nat 0.5 end\n");
  auto r = run_zorbelin(
      "--headless --level 7 --report - --prefs " + prefs + " --set coin=9 --script " + quote(script.string()),
      dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["prefs"]["Level Tesla"], 2);
  EXPECT_EQ(j["prefs"]["tutorial7"], 1);
  EXPECT_EQ(j["prefs"]["coin"], 9) << "--set wins over the script";
  EXPECT_EQ(j["counters"]["tesla"], 3) << "the upgrade bought took effect at the level's start";
}

// A row fills in either script or args. message is a part of the expected error text, not the
// whole of it.
struct BadInput {
  const char* what;
  const char* script;  // empty: not a script case
  const char* args;
  const char* message;
};

TEST_F(HeadlessRunner, BadInputGivesOneMessageAndStatusTwo) {
  // The JSON itself is well formed; the fault is a number where the object's name should be, which
  // is why the message can point at /objects/0/name.
  dir.write("data/scenes/Broken.json", "{ \"name\": \"Broken\", \"objects\": [ { \"name\": 3 } ] }");
  std::string data = " --data " + quote((dir.path() / "data").string());
  // A name of 300 characters is longer than common file systems allow, so the lookup itself fails
  // instead of reporting that there is no such file. The string must live as long as the table,
  // which keeps a pointer into it.
  const std::string long_include = std::string("include ").append(300, 'x').append("\n");
  const BadInput cases[] = {
      {"unknown command", "at 0.1 down 1 1\nat 0.2 jump\n", "", "shots.txt:2: unknown command 'jump'"},
      {"bad time", "at soon up\n", "", "shots.txt:1: 'soon' is not a time"},
      {"missing coordinates", "\n\nat 1 down 3\n", "", "shots.txt:3: down needs two numbers"},
      {"click on nothing", "at 0.1 click /Canvas/nothing\n", "",
       "shots.txt:1: click target '/Canvas/nothing'"},
      {"broken scene file", "", "--scene Broken",
       "data/scenes/Broken.json: at /objects/0/name: expected a string"},
      {"missing scene", "", "--scene Nowhere", "data/scenes/Nowhere.json"},
      {"bad --set", "", "--scene Game --set coin=lots", "expected KEY=INTEGER"},
      {"bad --window", "", "--scene Game --window 1024by768",
       "--window \"1024by768\": expected WIDTHxHEIGHT"},
      {"tiny --window", "", "--scene Game --window 100x100", "at least 320x180"},
      {"both reminder commands", "", "--reminders --deliver-reminders", "choose one"},
      {"bad set line", "set coin lots\n", "", "shots.txt:1: expected 'set KEY INTEGER'"},
      {"unclosed quote", "\nset \"Level Tesla 2\n", "", "shots.txt:2: the key's quote is not closed"},
      {"scene part without a name", "at 0.1 up\nscene\n", "", "shots.txt:2: expected 'scene NAME'"},
      {"include of no file", "include \"nowhere.txt\"\n", "",
       "shots.txt:1: cannot read the included script 'nowhere.txt'"},
      {"script that includes itself", "include shots.txt\n", "", "includes nest too deep"},
      {"include of a name too long to look up", long_include.c_str(), "",
       "shots.txt:1: cannot read the included script"},
      {"up with one number", "at 0.1 up 3\n", "", "shots.txt:1: up takes nothing or two numbers"},
      {"recording headless", "", "--scene Game --record attempt.txt", "--record writes down a window's play"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string args = "--headless --seconds 1 --prefs " + prefs + " ";
    // An empty script selects the branch for command-line cases, and only that branch adds --data
    // with the temporary folder holding the broken scene.
    if (*c.script) {
      auto script = dir.write("shots.txt", c.script);
      args += "--scene Game --script " + quote(script.string());
    } else {
      args += c.args + data;
    }
    auto r = run_zorbelin(args, dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // The C++ runtime prints this word when an exception escapes, so its absence shows that the
    // error was caught and reported.
    EXPECT_EQ(r.err.find("terminate"), std::string::npos) << "no crash: " << r.err;
  }
}

// Numbers on the command line are read as written, value-taking options never take the option after
// them as their value, and a script must be a file that ends.
TEST_F(HeadlessRunner, OptionsAreReadAsWrittenAndRefusedByName) {
  auto folder = dir.path() / "folder";
  std::filesystem::create_directory(folder);
  // Opening a pipe that nobody writes to would block, and /dev/zero never ends. Both have to be
  // refused by their file type, before any reading starts.
  auto fifo = dir.path() / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Strings rather than plain pointers, since some arguments are put together with quote() while
  // the table is built.
  struct Case {
    std::string args, message;
  };
  // Many of the refused numbers are ones the C library's parsers can take: 0x5, +3, a leading
  // space, nan, inf, or 5 with the rest of 5.0 left over. The limits are tried just outside: 0 and
  // 91 for levels 1 to 90, 3601 and -1 for 0 to 3600 seconds.
  const Case cases[] = {
      {"--level 0", "--level \"0\": expected a level number from 1 to 90"},
      {"--level 91", "--level \"91\": expected a level number from 1 to 90"},
      {"--level 0x5", "--level \"0x5\": expected a level number"},
      {"--level +3", "--level \"+3\": expected a level number"},
      {"--level ' 5'", "--level \" 5\": expected a level number"},
      {"--level 5.0", "--level \"5.0\": expected a level number"},
      {"--seconds nan", "--seconds \"nan\": expected seconds from 0 to 3600"},
      {"--seconds 1e19", "--seconds \"1e19\": expected seconds from 0 to 3600"},
      {"--seconds 1e308", "--seconds \"1e308\""},
      {"--seconds inf", "--seconds \"inf\""},
      {"--seconds 3601", "--seconds \"3601\""},
      {"--seconds -1", "--seconds \"-1\""},
      {"--scene Game --report --tree", "--report needs a value (--tree is an option"},
      {"--report - --scene --tree", "--scene needs a value (--tree is an option"},
      {"--scene Game --set --tree", "--set needs a value"},
      {"--scene Game --level", "--level needs a value"},
      {"--scene Game --script ''", "--script \"\": expected the name of a script file"},
      {"--scene Game --script /dev/zero", "/dev/zero: is not a regular file"},
      {"--scene Game --script " + quote(fifo.string()), "pipe: is not a regular file"},
      {"--scene Game --script " + quote(folder.string()), "folder: is a folder"},
      {"--scene Game --window 1e3x720", "--window \"1e3x720\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // --prefs comes after the case's own arguments, so in the case that ends in a bare --level the
    // next word is an option, and --level must not take it as its value.
    auto r = run_zorbelin("--headless " + c.args + " --prefs " + prefs, dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err.substr(0, 500);
    EXPECT_LT(r.err.size(), 300u) << "one short message: " << r.err.substr(0, 500);
  }
  // Had --report taken --tree as its value, the report would have gone to a file of that name in
  // the folder the program runs in.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "--tree")) << "no report written under an option's name";
}

TEST_F(HeadlessRunner, BadScriptLinesAreNamedShortAndPrintable) {
  // One mebibyte on a single line. In the loop below a byte gets 0x80 plus its index modulo 64, so
  // index 7 becomes 0x87 and index 14 becomes 0x8e, the very escapes expected in the last message;
  // the values stay between 0x80 and 0xbf.
  std::string junk(1 << 20, 'j');
  // No white space in it: a single word of binary.
  for (std::size_t i = 0; i < junk.size(); i += 7) junk[i] = static_cast<char>(0x80 + i % 64);
  // Replaces the 0x80 that the loop put at index 0, so the quoted word opens with a control
  // character as well.
  junk[0] = '\x01';
  struct Case {
    std::string script, message;
  };
  const Case cases[] = {
      {"at nan up\n", "shots.txt:1: 'nan' is not a time in seconds from 0 to 3600"},
      {"at 0.1 down 1 1\nat 0.2 move nan 1\n", "shots.txt:2: move needs two numbers"},
      {"at 1 up\nat 0.5 up\n", "shots.txt:2: the time '0.5' is before the '1'"},
      {"at 0.1 key esc\n", "shots.txt:1: unknown key 'esc'"},
      {"set level_unlock 0x5\n", "shots.txt:1: expected 'set KEY INTEGER'"},
      {"at 1 up\n" + junk + "\n",
       "shots.txt:2: expected 'at TIME COMMAND', got '\\x01jjjjjj\\x87jjjjjj\\x8e"},
  };
  for (const Case& c : cases) {
    // Cut to 40 characters, or a failure would print the whole mebibyte.
    SCOPED_TRACE(c.script.substr(0, 40));
    auto script = dir.write("shots.txt", c.script);
    auto r = run_zorbelin("--headless --scene Game --prefs " + prefs + " --script " + quote(script.string()),
                          dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err.substr(0, 500);
    EXPECT_LT(r.err.size(), 300u) << r.err.substr(0, 500);
    // Allows newlines and printable ASCII. A raw byte of 0x80 or more fails whether char is
    // signed, being negative then, or unsigned, being above 0x7e.
    EXPECT_TRUE(std::all_of(r.err.begin(), r.err.end(), [](char ch) {
      return ch == '\n' || (ch >= 0x20 && ch < 0x7f);
    })) << r.err.substr(0, 500);
  }
}

// A script written on another system (a byte order mark, CR LF line ends) plays as it reads.
TEST_F(HeadlessRunner, AScriptWithAByteOrderMarkAndCrLfPlays) {
  // The three mark bytes touch the first word, so if they were kept the line would not begin with
  // set. Likewise a carriage return left on would stick to the last word, as in the 7 of coin.
  auto script = dir.write("shots.txt",
                          "\xEF\xBB\xBFset tutorial1 1\r\nset coin 7\r\nat 0.5 down 3 1\r\nat 0.6 up\r\n"
                          "at 1.0 end\r\n");
  auto r = run_zorbelin(
      "--headless --level 1 --report - --prefs " + prefs + " --script " + quote(script.string()), dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["prefs"]["coin"], 7);
  EXPECT_EQ(j["prefs"]["tutorial1"], 1);
  EXPECT_NEAR(j["time"].get<double>(), 1.0, 1e-9);
  int fired = 0;
  for (const auto& e : j["events"]) fired += e["type"] == "fire";
  // The script has one press and one release, so exactly one shot shows that both lines were
  // understood.
  EXPECT_EQ(fired, 1);
}

// A bare name that several active objects carry is a guess the runner does not make.
TEST_F(HeadlessRunner, AnAmbiguousClickTargetListsWhatItMatches) {
  // The # here is part of the name, since it follows a slash and not a space; elsewhere in these
  // scripts a # after a space begins a comment.
  auto script = dir.write("shots.txt", "set tutorial1 1\nat 0.5 click item/#1\n");
  auto r = run_zorbelin("--headless --level 1 --prefs " + prefs + " --script " + quote(script.string()),
                        dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("shots.txt:2: click target 'item/#1': 2 active objects have that name ("
                       "/canvas/Level 1/Shooter/body/arm_left/sprite/item, /Canvas/item)"),
            std::string::npos)
      << r.err;
}

// A level's shipped solution, from a store in which its tutorial was seen and its missions are done
// (so no mission panel pauses the play).
std::string solved(int level) {
  const std::string n = std::to_string(level);
  // --seconds 30 bounds the run if the solution does not end it. Callers add --report and --prefs
  // themselves. The script's name holds a space, so its path is quoted.
  return "--headless --level " + n + " --set tutorial" + n + "=1 --set mission_1_" + n +
         "=1 --set mission_2_" + n + "=1 --seconds 30 --script " +
         quote(std::string(ZB_DATA_DIR) + "/solutions/Level " + n + ".txt");
}

// Level 1's solution: the release at 0.7 s is sampled on the scene's frame 43 and fires there; the
// bullet reaches the head inside a physics step of a later frame. Both must read as the frame they
// happened in, on the one clock: t is the frame's end.
TEST_F(HeadlessRunner, EventsCarryTheFrameTheyHappenedIn) {
  auto r = run_zorbelin(solved(1) + " --report - --prefs " + prefs, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  ASSERT_EQ(j["result"], "win");
  // These point into j, which stays alive and unchanged to the end of the test. Null means that no
  // such event was found.
  const nlohmann::json* fire = nullptr;
  const nlohmann::json* kill = nullptr;
  for (const auto& e : j["events"]) {
    ASSERT_TRUE(e.contains("frame")) << e.dump();
    // Keeps the first event of the type; later shots or kills do not replace it.
    if (e["type"] == "fire" && !fire) fire = &e;
    if (e["type"] == "kill" && !kill) kill = &e;
  }
  ASSERT_TRUE(fire && kill);
  EXPECT_EQ((*fire)["frame"], 43);
  EXPECT_GT((*kill)["frame"].get<int>(), 43);
  // Frame 43 ends at 43 / 60 = 0.7167 s, so t must be close to that and not to the 0.7 s written
  // in the script.
  for (const nlohmann::json* e : {fire, kill})
    EXPECT_NEAR((*e)["t"].get<double>(), (*e)["frame"].get<int>() / 60.0, 1e-4) << e->dump();
  // The first frame after a load is frame 1, the load itself frame 0.
  EXPECT_EQ(j["events"][0]["type"], "scene");
  EXPECT_EQ(j["events"][0]["frame"], 0);
}

// The tree shows what is drawn: the laser guide's line with its points while the player aims, gone
// once the shot is away; images with their fill and alpha; buttons with whether they take a press.
TEST_F(HeadlessRunner, TheTreeShowsLinesImagesAndButtons) {
  struct Case {
    const char* name;
    const char* script;
    bool guide_drawn;
  };
  // The two scripts aim alike and end at the same time; the release at 0.7 s is the one
  // difference, so it alone accounts for the guide being gone from the tree.
  const Case cases[] = {
      {"aiming", "at 0.5 down 0.04 -3.33\nat 0.6 move 1.5 -2\nat 0.8 end\n", true},
      {"fired", "at 0.5 down 0.04 -3.33\nat 0.6 move 1.5 -2\nat 0.7 up\nat 0.8 end\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto script = dir.write(std::string(c.name) + ".txt", c.script);
    auto r = run_zorbelin("--headless --level 1 --set tutorial1=1 --tree --script " + quote(script.string()) +
                              " --report - --prefs " +
                              quote((dir.path() / (std::string(c.name) + ".db")).string()),
                          dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    int drawn_lines = 0, images = 0, buttons = 0;
    for (const auto& o : j["tree"]) {
      // A line counts as drawn when its object is active, the line itself is enabled and it has
      // two points or more. All three are needed, because a hidden guide may still be listed in
      // the tree.
      if (o.contains("line") && o["active"] == true && o["line"]["enabled"] == true &&
          o["line"]["points"].size() >= 2) {
        ++drawn_lines;
        // A point is written as three numbers.
        for (const auto& p : o["line"]["points"]) ASSERT_EQ(p.size(), 3u);
      }
      if (o.contains("image")) {
        ++images;
        EXPECT_GE(o["image"]["fill"].get<double>(), 0.0);
        EXPECT_LE(o["image"]["alpha"].get<double>(), 1.0);
      }
      if (o.contains("interactable")) ++buttons;
    }
    EXPECT_EQ(drawn_lines > 0, c.guide_drawn);
    // Without these two counts the checks inside the loop would pass on a tree that listed no
    // images or buttons at all.
    EXPECT_GT(images, 0);
    EXPECT_GT(buttons, 0);
  }
}

// Every panel the game shows is told, whatever its name: level 6's win brings up the rate prompt.
TEST_F(HeadlessRunner, TheRatePromptIsAPanelEvent) {
  // The store is new, so showRate has not been set and level 6 is the first level whose win
  // prompts.
  auto r = run_zorbelin(solved(6) + " --report - --prefs " + prefs, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  ASSERT_EQ(j["result"], "win");
  bool rate_shown = false;
  for (const auto& e : j["events"])
    if (e["type"] == "panel" && e["name"] == "panelRate" && e["shown"] == true) rate_shown = true;
  // On failure the whole event list is printed, which shows the panels that were reported instead.
  EXPECT_TRUE(rate_shown) << j["events"].dump();
}

TEST_F(HeadlessRunner, HelpListsTheOptions) {
  // Help is a normal result: status 0, with the text on standard output, not on the error stream.
  // An option missing from the list below is not checked.
  auto r = run_zorbelin("--help", dir.path());
  EXPECT_EQ(r.status, 0);
  for (const char* opt : {"--headless", "--scene", "--level", "--script", "--seconds", "--report", "--prefs",
                          "--set", "--screenshot", "--record", "--tree", "--window", "--config-dir",
                          "--reminders", "--deliver-reminders", "--from-reminder"})
    EXPECT_NE(r.out.find(opt), std::string::npos) << opt;
}

}  // namespace
