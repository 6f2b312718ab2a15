// The real binary over bad and good command lines: a bad value of any option ends the run with
// status 64 and one line saying what is wrong, before anything is opened or saved.
#include "RunGame.h"

namespace {

// "{dir}" in an argument stands for the test's scratch folder.
std::vector<std::string> Expand(const std::vector<std::string>& args, const fs::path& dir) {
  std::vector<std::string> out;
  for (std::string a : args) {
    for (size_t at; (at = a.find("{dir}")) != std::string::npos;) a.replace(at, 5, dir.string());
    out.push_back(a);
  }
  return out;
}

struct Refused {
  std::vector<std::string> args;
  std::string line;  // what the one line on stderr must say
};

TEST(CommandLineTest, EveryBadOptionIsRefusedWithOneLineAndStatus64) {
  const Refused cases[] = {
      // --set: syntax, key, type, and numbers out of range
      {{"--set", "=5"}, "--set =5: the key is empty"},
      {{"--set", "Currency"}, "--set wants KEY=VALUE, not 'Currency'"},
      {{"--set", "Currency=abc"}, "--set Currency=abc: Currency is saved as a float, and 'abc' is not a number"},
      {{"--set", "Currency=1e99"}, "'1e99' is too large for a float"},
      {{"--set", "Currency:int=1e99"}, "the game saves Currency as a float, not as an int"},
      {{"--set", "EnergyCurrency=2.5"}, "EnergyCurrency is saved as an int, and '2.5' is not a whole number"},
      {{"--set", "EnergyCurrency=2147483648"}, "'2147483648' is not a whole number from -2147483648 to 2147483647"},
      {{"--set", "Foo:int=1e99"}, "--set Foo:int=1e99: '1e99' is not a whole number"},
      {{"--set", "Foo:float=1e99"}, "--set Foo:float=1e99: '1e99' is too large for a float"},
      {{"--set", "Foo:float=nan"}, "'nan' is not a number"},
      {{"--set", "Foo:bool=1"}, "the type must be int, float or string"},
      // numbers of the other options
      {{"--seconds", "abc"}, "--seconds wants a number of seconds, 0 or more, not 'abc'"},
      {{"--seconds", "-1"}, "--seconds wants a number of seconds, 0 or more, not '-1'"},
      {{"--seconds", "inf"}, "--seconds wants a number of seconds"},
      {{"--seconds", " 3"}, "--seconds wants a number of seconds"},
      {{"--seed", "-1"}, "--seed wants a whole number from 0 to 18446744073709551615, not '-1'"},
      {{"--seed", "18446744073709551616"}, "--seed wants a whole number"},
      {{"--width", "800x"}, "--width wants a whole number of pixels from 64 to 8192, not '800x'"},
      {{"--height", "10"}, "--height wants a whole number of pixels from 64 to 8192, not '10'"},
      // names that name nothing
      {{"--data-dir", ""}, "--data-dir needs a folder; an empty name is none"},
      {{"--content-dir", ""}, "--content-dir needs a folder"},
      {{"--log", ""}, "--log needs a file name"},
      {{"--input", ""}, "--input needs a file name"},
      {{"--dump-state", ""}, "--dump-state needs a file name"},
      {{"--screenshot", ""}, "--screenshot needs a file name"},
      // missing values, unknown options and switches
      {{"--seconds"}, "--seconds needs a value"},
      {{"--frobnicate"}, "unknown option '--frobnicate' (--help lists the options)"},
      {{"--debug", "people"},
       "--debug 'people' is not a debug switch (there are: people-demo, checkout-demo, laptop, game-clock, "
       "per-pixel-shading)"},
      // options that do not fit together
      {{"--screenshot", "{dir}/shot.png", "--at", "5", "--seconds", "3"},
       "--at 5 is past the end of the run (--seconds 3): no screenshot would be taken"},
      {{"--screenshot", "{dir}/shot.png", "--seconds", "2"}, "--at 3 is past the end of the run (--seconds 2)"},
      {{"--screenshot", "{dir}/shot.png", "--headless"}, "--screenshot needs a window; leave out --headless"},
      {{"--at", "2", "--headless"}, "--at times a --screenshot, and none is asked for"},
      // files the run needs
      {{"--input", "{dir}/missing.txt"}, "cannot open input script \"{dir}/missing.txt\""},
      {{"--input", "{dir}/bad.txt"}, "{dir}/bad.txt:2: "},
      {{"--log", "{dir}/no/such/folder/log.txt"}, "--log {dir}/no/such/folder/log.txt: cannot be written"},
      {{"--dump-state", "{dir}/no/such/folder/d.json"},
       "--dump-state {dir}/no/such/folder/d.json: no folder to write it in ({dir}/no/such/folder)"},
      {{"--screenshot", "{dir}/bad.txt/shot.png", "--seconds", "3"}, "--screenshot {dir}/bad.txt/shot.png: no folder"},
  };
  ScratchDir scratch;
  const fs::path& dir = scratch.Path();
  std::ofstream(dir / "bad.txt") << "0.5 key tap E\n1.0 jump around\n";
  for (const Refused& c : cases) {
    std::vector<std::string> args = Expand(c.args, dir);
    std::string shown;
    for (auto& a : args) shown += "[" + a + "] ";
    SCOPED_TRACE(shown);
    // The run would play headless for a second if the bad option were let through. The case's
    // own arguments come last (one of them lacks its value).
    auto has = [&](const char* opt) { return std::find(args.begin(), args.end(), opt) != args.end(); };
    std::vector<std::string> full;
    if (!has("--screenshot")) {
      if (!has("--headless")) full.push_back("--headless");
      if (!has("--seconds")) full.insert(full.end(), {"--seconds", "1"});
    }
    if (!has("--data-dir")) full.insert(full.end(), {"--data-dir", (dir / "save").string()});
    full.insert(full.end(), args.begin(), args.end());
    GameRun r = RunGame(full, dir);
    EXPECT_EQ(r.status, 64) << r.err;
    auto lines = r.ErrLines();
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_EQ(lines[0].rfind("Error: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(Expand({c.line}, dir)[0]), std::string::npos) << lines[0];
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(dir / "save")) << "a refused run opened the save";
  }
}

TEST(CommandLineTest, SeveralBadOptionsGetALineEachAndNoHelpText) {
  ScratchDir scratch;
  GameRun r = RunGame({"--seconds", "x", "--set", "=1", "--bogus"}, scratch.Path());
  EXPECT_EQ(r.status, 64);
  auto lines = r.ErrLines();
  ASSERT_EQ(lines.size(), 3u) << r.err;
  EXPECT_NE(lines[0].find("--seconds"), std::string::npos);
  EXPECT_NE(lines[1].find("--set =1"), std::string::npos);
  EXPECT_NE(lines[2].find("--bogus"), std::string::npos);
}

TEST(CommandLineTest, HelpListsTheOptionsAndTheDebugSwitches) {
  ScratchDir scratch;
  GameRun r = RunGame({"--help"}, scratch.Path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  for (const char* want : {"--headless", "--set KEY=VALUE", "--debug NAME", "people-demo", "status 64"})
    EXPECT_NE(r.out.find(want), std::string::npos) << want;
}

// Values that pass the checks are stored with the type the game gives the key, or the one the
// value reads as.
TEST(CommandLineTest, GoodSetValuesAreStoredWithTheirTypes) {
  ScratchDir scratch;
  const fs::path& dir = scratch.Path();
  GameRun r = RunGame({"--headless", "--seconds", "0.5", "--data-dir", (dir / "save").string(), "--dump-state",
                       (dir / "dump.json").string(), "--set", "Currency=12", "--set", "EnergyCurrency=-7", "--set",
                       "Word=abc", "--set", "Whole=12", "--set", "Half=1.5", "--set", "Text:string=12", "--set",
                       "Big:float=3e38", "--set", "Empty="},
                      dir);
  ASSERT_EQ(r.status, 0) << r.err;
  eng::Json prefs = ReadJsonFile(dir / "dump.json")["prefs"];
  struct Want {
    const char* key;
    eng::Json value;
  };
  const Want wants[] = {{"Currency", 12.0}, {"EnergyCurrency", -7}, {"Word", "abc"}, {"Whole", 12},
                        {"Half", 1.5},      {"Text", "12"},        {"Big", 3e38f},  {"Empty", ""}};
  for (auto& w : wants) {
    SCOPED_TRACE(w.key);
    ASSERT_TRUE(prefs.contains(w.key)) << prefs.dump();
    const eng::Json& got = prefs[w.key];
    EXPECT_EQ(got.is_number_integer(), w.value.is_number_integer()) << got.dump();
    EXPECT_EQ(got.is_number_float(), w.value.is_number_float()) << got.dump();
    EXPECT_EQ(got.is_string(), w.value.is_string()) << got.dump();
    if (got.is_number_float()) EXPECT_FLOAT_EQ(got.get<float>(), w.value.get<float>());
    else EXPECT_EQ(got, w.value);
  }
}

// A debug switch lasts one run: nothing of it reaches the save.
TEST(CommandLineTest, ADebugSwitchIsNotSaved) {
  ScratchDir scratch;
  const fs::path& dir = scratch.Path();
  const std::string save = (dir / "save").string();
  GameRun plain = RunGame({"--headless", "--seconds", "3", "--data-dir", save, "--dump-state",
                           (dir / "plain.json").string()},
                          dir);
  ASSERT_EQ(plain.status, 0) << plain.err;
  fs::remove_all(save);
  GameRun demo = RunGame({"--headless", "--seconds", "3", "--data-dir", save, "--debug", "people-demo",
                          "--dump-state", (dir / "demo.json").string()},
                         dir);
  ASSERT_EQ(demo.status, 0) << demo.err;
  EXPECT_NE(demo.err.find("People demo on"), std::string::npos) << demo.err;
  eng::Json a = ReadJsonFile(dir / "plain.json"), b = ReadJsonFile(dir / "demo.json");
  std::vector<std::string> keysA, keysB;
  for (auto& [k, v] : a["prefs"].items()) keysA.push_back(k);
  for (auto& [k, v] : b["prefs"].items()) keysB.push_back(k);
  EXPECT_EQ(keysA, keysB) << "the demo run saved keys a plain run does not";
  // The next run without the switch has no demo.
  GameRun after = RunGame({"--headless", "--seconds", "3", "--data-dir", save}, dir);
  ASSERT_EQ(after.status, 0);
  EXPECT_EQ(after.err.find("People demo on"), std::string::npos) << after.err;
}

}  // namespace

namespace {

// What a person reads of a normal start: no warning, no error, no colour markup, in the
// console (a pipe here) and in the log file.
TEST(LogOutputTest, ANormalStartReadsCleanInTheConsoleAndTheLogFile) {
  ScratchDir scratch;
  const fs::path& dir = scratch.Path();
  GameRun r = RunGame({"--headless", "--seconds", "2", "--data-dir", (dir / "save").string(), "--log",
                       (dir / "log.txt").string()},
                      dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string file = ReadText(dir / "log.txt");
  for (const std::string* text : {static_cast<const std::string*>(&r.err), &file}) {
    EXPECT_NE(text->find("\nLevel Initialized From Scene !\n"), std::string::npos) << *text;
    for (const char* unwanted : {"Warning", "Error", "<color", "</color>", "\x1b["})
      EXPECT_EQ(text->find(unwanted), std::string::npos) << unwanted << " in:\n" << *text;
  }
}

}  // namespace
