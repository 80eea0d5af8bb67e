// The headless script format: what it accepts, and that every line it refuses is named with a short,
// printable message.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/app/excerpt.hpp"
#include "platform/app/script.hpp"
#include "platform/object/world.hpp"
#include "support/temp_dir.hpp"

using namespace engine;
using testing_support::TempDir;

namespace {

// Checks which scripts are accepted, what the refusals say, and how a target's name is matched to
// an object in the world. Two helpers turn a refusal into its message and a success into the text
// "(accepted)", so one string comparison covers both outcomes, and a script taken by mistake shows
// up readably in the failure. They catch ScriptError alone; another exception would escape and
// fail the test. Most tests walk a table of inputs, and the last one builds a tree of objects with
// repeated names.
std::string parse_error(const std::string& text) {
  try {
    Script::parse(text, "s.txt");
  } catch (const ScriptError& e) {
    return e.what();
  }
  return "(accepted)";
}

// Like parse_error, but goes through the file system, so it also meets the checks on the path, on
// the size and on included files.
std::string load_error(const std::filesystem::path& path) {
  try {
    Script::load(path);
  } catch (const ScriptError& e) {
    return e.what();
  }
  return "(accepted)";
}

TEST(ScriptParser, RefusesLinesThatCannotBePlayedNamingTheLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      // Times: finite, from 0 to an hour, never going back.
      {"at nan up\n", "s.txt:1: 'nan' is not a time in seconds from 0 to 3600"},
      {"at inf up\n", "s.txt:1: 'inf' is not a time"},
      {"at 1e19 up\n", "s.txt:1: '1e19' is not a time"},
      {"at 3600.5 up\n", "s.txt:1: '3600.5' is not a time"},
      {"at -1 up\n", "s.txt:1: '-1' is not a time"},
      {"at 1.0 down 1 1\nat 0.5 up\n", "s.txt:2: the time '0.5' is before the '1.0' of the line above it"},
      {"at 2 up\nscene Game\nat 3 up\nat 1 up\n", "s.txt:4: the time '1' is before the '3'"},
      // Pointer coordinates and wheel notches: numbers a float holds.
      {"at 0.1 down nan 1\n", "s.txt:1: down needs two numbers"},
      {"at 0.1 move 1 -inf\n", "s.txt:1: move needs two numbers"},
      {"at 0.1 down 1e39 0\n", "s.txt:1: down needs two numbers"},
      {"at 0.1 wheel nan\n", "s.txt:1: wheel needs one number"},
      {"at 0.1 wheel 0 inf\n", "s.txt:1: wheel needs one number"},
      // Keys: only the names a window reports.
      {"at 0.1 key escape\n", "s.txt:1: unknown key 'escape' (back, left, right"},
      {"at 0.1 key F3\n", "s.txt:1: unknown key 'F3'"},
      {"at 0.1 key f13\n", "s.txt:1: unknown key 'f13'"},
      {"at 0.1 key page down\n", "s.txt:1: unknown key 'page down'"},
      // Store values: plain integers.
      {"set level_unlock 0x5\n", "s.txt:1: expected 'set KEY INTEGER'"},
      {"set level_unlock +3\n", "s.txt:1: expected 'set KEY INTEGER'"},
      // What the player wrote is quoted printably.
      {"at 0.1 jump\x1b[2J\n", "s.txt:1: unknown command 'jump\\x1b[2J'"},
  };
  for (const Case& c : cases) {
    std::string error = parse_error(c.text);
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\n  gave: " << error;
  }
}

TEST(ScriptParser, AcceptsByteOrderMarkAndEveryLineEnding) {
  const std::string body = "set coin 5\nat 0.1 down 1 2\n# a comment\nat 0.2 key f3\nat 0.3 up\nat 0.3 end\n";
  // Swaps each '\n' of the body for the given ending, so every variant carries the same six lines.
  auto with_endings = [&](const std::string& eol) {
    std::string text;
    for (char c : body) text += c == '\n' ? eol : std::string(1, c);
    return text;
  };
  for (const std::string& text : {with_endings("\r\n"), "\xEF\xBB\xBF" + with_endings("\r\n"),
                                  with_endings("\r"), "\xEF\xBB\xBF" + body}) {
    Script s = Script::parse(text, "s.txt");
    ASSERT_EQ(s.sets.size(), 1u);
    EXPECT_EQ(s.sets[0].first, "coin");
    EXPECT_EQ(s.sets[0].second, 5);
    // The set line lands in sets and the comment yields nothing, which leaves four of the six
    // lines.
    ASSERT_EQ(s.commands.size(), 4u);
    EXPECT_EQ(s.commands[0].kind, ScriptCommand::Kind::Down);
    EXPECT_EQ(s.commands[1].target, "f3");
    EXPECT_EQ(s.commands[3].kind, ScriptCommand::Kind::End);
    EXPECT_EQ(s.commands[3].line, 6) << "lines are counted the same whatever ends them";
  }
}

TEST(ScriptParser, EqualTimesKeepTheirOrderAndEachSceneCountsAfresh) {
  // Time 5 appears twice and is accepted, since times may repeat but not go back. The 1 after it
  // is allowed only because "scene Game" starts a new section; that line is no command itself, but
  // the commands after it carry section 1.
  Script s = Script::parse("at 5 down 0 0\nat 5 up\nscene Game\nat 1 key back\nat 1 key f3\n", "s.txt");
  ASSERT_EQ(s.commands.size(), 4u);
  EXPECT_EQ(s.commands[0].kind, ScriptCommand::Kind::Down);
  EXPECT_EQ(s.commands[1].kind, ScriptCommand::Kind::Up);
  EXPECT_EQ(s.commands[2].target, "back");
  EXPECT_EQ(s.commands[3].section, 1);
}

TEST(ScriptParser, AHugeBadLineGivesAShortPrintableMessage) {
  std::string junk(1 << 20, '\0');
  // 37 is odd, so the bytes run through all 256 values before repeating, NUL and escape included.
  // The two line-ending bytes are then replaced, or the junk would fall apart into many short
  // lines.
  for (std::size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 37 + 11) % 256);
  std::replace(junk.begin(), junk.end(), '\n', 'x');
  std::replace(junk.begin(), junk.end(), '\r', 'x');
  // The junk stands as a line of its own, after "key", and in the place of a time, so different
  // refusals have to shorten what they quote.
  for (const std::string& text :
       {"at 1 up\n" + junk + "\n", "at 1 key " + junk + "\n", "at " + junk + "\n"}) {
    std::string error = parse_error(text);
    EXPECT_LT(error.size(), 400u) << error.substr(0, 400);
    EXPECT_EQ(error.rfind("s.txt:", 0), 0u) << error.substr(0, 100);
    // Bytes from 0x80 up fail whether char is signed or not: as negative numbers they are below
    // 0x20, as positive ones they are above 0x7e.
    EXPECT_TRUE(std::all_of(error.begin(), error.end(), [](char c) { return c >= 0x20 && c < 0x7f; }))
        << "control or binary bytes in: " << error.substr(0, 200);
  }
}

TEST(ScriptParser, ExcerptKeepsTextAndEscapesWhatATerminalWouldObey) {
  struct Case {
    // A std::string rather than a char pointer, because one text holds a NUL in its middle and
    // needs its length given.
    std::string text, shown;
  };
  // The literal after \x9B is split because a hex escape takes in every hex digit that follows,
  // here the 3 and the 1. A backslash in the text is doubled, so a written "\x1b" cannot be
  // confused with an escaped control byte.
  const Case cases[] = {
      {"btn_play", "btn_play"},
      {"Panel Mission Complete", "Panel Mission Complete"},
      {"caf\xC3\xA9 \xE2\x86\x92", "caf\xC3\xA9 \xE2\x86\x92"},  // UTF-8 stays
      {std::string("a\0b", 3), "a\\x00b"},
      {"tab\there", "tab\\x09here"},
      {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
      {"\xC2\x9B"
       "31m",
       "\\xc2\\x9b31m"},                    // a C1 control, well formed
      {"\xC3(", "\\xc3("},                  // a lead byte without its continuation
      {"\xC0\xAF", "\\xc0\\xaf"},           // overlong
      {"\xED\xA0\x80", "\\xed\\xa0\\x80"},  // a surrogate
      {"back\\slash", "back\\\\slash"},
  };
  for (const Case& c : cases) EXPECT_EQ(excerpt(c.text), c.shown);
  // The limit counts the text kept, not the dots: 100 letters become 10 plus "...", 13 in all,
  // while a text of exactly 10 stays whole.
  EXPECT_EQ(excerpt(std::string(100, 'z'), 10), "zzzzzzzzzz...");
  EXPECT_EQ(excerpt(std::string(10, 'z'), 10), "zzzzzzzzzz");
}

TEST(ScriptLoad, TakesOnlyRegularFilesOfBoundedSize) {
  TempDir dir;
  auto fifo = dir.path() / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto big = dir.path() / "big.txt";
  dir.write("big.txt", "");
  // One byte over the limit, reached by extending an empty file instead of writing 16 MiB out.
  std::filesystem::resize_file(big, kMaxScriptBytes + 1);
  std::filesystem::create_directory(dir.path() / "folder");
  struct Case {
    std::filesystem::path path;
    const char* message;
  };
  const Case cases[] = {
      {"/dev/zero", "/dev/zero: is not a regular file"},
      {fifo, "pipe: is not a regular file"},  // no writer: opening it for reading would wait forever
      {dir.path() / "folder", "folder: is a folder"},
      {big, "big.txt: is longer than 16 MiB"},
      {"", "expected the name of a script file"},
      {dir.path() / "missing.txt", "missing.txt: cannot read the script (No such file"},
  };
  for (const Case& c : cases) {
    std::string error = load_error(c.path);
    EXPECT_NE(error.find(c.message), std::string::npos) << c.path << "\n  gave: " << error;
  }
  // An included script is held to the same rule.
  auto includer = dir.write("journey.txt", "at 1 up\ninclude pipe\n");
  EXPECT_NE(load_error(includer).find("journey.txt:2: cannot read the included script 'pipe'"),
            std::string::npos)
      << load_error(includer);
  // An ordinary file in the same folder is accepted, which shows that the refusals above come from
  // the files themselves.
  auto fine = dir.write("fine.txt", "at 1 up\n");
  EXPECT_EQ(load_error(fine), "(accepted)");
}

// The tree has two active objects called "item", of which only the one under Canvas has children,
// and two called "pn_win", of which the one under Shooter is inactive.
TEST(ScriptTargets, ABareNameCarriedBySeveralActiveObjectsNamesNone) {
  World world;
  GameObject& canvas = world.create("Canvas");
  GameObject& bar = world.create("item", &canvas);
  world.create("bullet", &bar);
  world.create("grenade", &bar);
  GameObject& shooter = world.create("Shooter");
  world.create("item", &shooter);
  GameObject& panel = world.create("pn_win", &canvas);
  world.create("btn_next", &panel);
  GameObject& hidden = world.create("pn_win", &shooter);
  hidden.set_active(false);

  auto named = [&](const std::string& target) {
    TargetLookup t = find_target(world, target);
    return t.object ? t.object->path() : "";
  };
  // Keeps the order in which the lookup lists them, so the comparisons below fix that order as
  // well.
  auto namesakes = [&](const std::string& target) {
    std::vector<std::string> out;
    for (GameObject* o : find_target(world, target).namesakes) out.push_back(o->path());
    return out;
  };
  using P = std::vector<std::string>;
  // A bare first name must settle on one object before the rest of the target is followed. "item"
  // fits two, so neither is chosen, although only /Canvas/item has a child #1.
  EXPECT_EQ(named("item/#1"), "");
  EXPECT_EQ(namesakes("item/#1"), (P{"/Canvas/item", "/Shooter/item"})) << "even though one has no child #1";
  EXPECT_EQ(namesakes("item"), (P{"/Canvas/item", "/Shooter/item"}));
  // Child numbers start at 0: bullet is #0 and grenade is #1.
  EXPECT_EQ(named("/Canvas/item/#1"), "/Canvas/item/grenade") << "a path says which";
  EXPECT_EQ(named("pn_win/btn_next"), "/Canvas/pn_win/btn_next") << "an inactive namesake does not count";
  EXPECT_EQ(namesakes("pn_win/btn_next"), P{});
  // "pn_win" is found, but it has no such child, and the result is no object rather than the panel
  // itself.
  EXPECT_EQ(named("pn_win/nothing"), "");
  EXPECT_EQ(named("Shooter"), "/Shooter");
  // Comes last because the lookups above need this panel active. With both namesakes off, the name
  // finds nothing and the list is empty too, so this is not reported as an ambiguity.
  panel.set_active(false);
  EXPECT_EQ(named("pn_win"), "") << "no active object of that name";
  EXPECT_EQ(namesakes("pn_win"), P{});
}

}  // namespace
