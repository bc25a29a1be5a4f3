/*
 * Turns argument lists into host::Options and checks the fields, or the reason given when a list
 * is refused. Most tests call parse_options alone, which reports failure through ok() and error
 * and starts nothing. The exit status test goes one level up, through run_command_line, to see
 * what a caller of the program gets back. The accepted and refused command lines are tables, so a
 * new case is one more row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/options.h"
#include "host/run.h"

namespace {

using Args = std::vector<std::string>;

TEST(Options, Defaults) {
  const host::ParsedOptions p = host::parse_options({});
  ASSERT_TRUE(p.ok());
  // A scale of 0 can only mean that none was given, since "--scale 0" is refused further down.
  const host::Options& o = p.options;
  EXPECT_EQ(o.config.adapter, pcv::Adapter::vga);
  EXPECT_TRUE(o.config.mouse);
  EXPECT_FALSE(o.config.ansi);
  EXPECT_EQ(o.config.user_width, 800);
  EXPECT_EQ(o.config.user_height, 600);
  EXPECT_EQ(o.config.pace, 0u);
  EXPECT_EQ(o.scale, 0);
  EXPECT_TRUE(o.headless_script.empty());
}

TEST(Options, GoodCommandLines) {
  struct Case {
    Args args;
    // A plain function pointer, so the lambdas in the table cannot capture anything and must judge
    // by the options alone.
    bool (*check)(const host::Options&);
  };
  // Values are given both as a separate argument and after an equals sign, as in "--adapter cga"
  // and "--adapter=cga"; the parser has to take either form.
  const Case cases[] = {
      {{"--adapter", "ega-mono+hercules"},
       [](const host::Options& o) { return o.config.adapter == pcv::Adapter::ega_mono_hercules; }},
      {{"--adapter=cga"},
       [](const host::Options& o) { return o.config.adapter == pcv::Adapter::cga; }},
      {{"--adapter", "none", "--no-mouse", "--ansi"},
       [](const host::Options& o) {
         return o.config.adapter == pcv::Adapter::none && !o.config.mouse && o.config.ansi;
       }},
      {{"--user-mode", "1024x512"},
       [](const host::Options& o) {
         return o.config.user_width == 1024 && o.config.user_height == 512;
       }},
      {{"--pace", "5000", "--scale=3", "--fullscreen"},
       [](const host::Options& o) {
         return o.config.pace == 5000 && o.scale == 3 && o.fullscreen;
       }},
      {{"--headless", "a.txt", "--transcript", "t.txt"},
       [](const host::Options& o) {
         return o.headless_script == "a.txt" && o.transcript_path == "t.txt";
       }},
      {{"--record=r.txt"}, [](const host::Options& o) { return o.record_path == "r.txt"; }},
      {{"--help"}, [](const host::Options& o) { return o.help; }},
      {{"--version"}, [](const host::Options& o) { return o.version; }},
  };
  for (const Case& c : cases) {
    const host::ParsedOptions p = host::parse_options(c.args);
    // A refused line ends the whole test here, because its options would not be worth checking.
    ASSERT_TRUE(p.ok()) << c.args[0] << ": " << p.error;
    EXPECT_TRUE(c.check(p.options)) << c.args[0];
  }
}

TEST(Options, BadCommandLinesSayWhy) {
  // Each text is only a part of the expected message, so the wording around it may change. The two
  // sizes 801x600 and 4096x64 are well formed and fail for different reasons. "12abc" shows that a
  // number must fill the whole value, and 0 and 17 lie on either side of the accepted scales.
  const std::pair<Args, const char*> cases[] = {
      {{"--frob"}, "unknown option '--frob'"},
      {{"-x"}, "unknown option '-x'"},
      {{"run"}, "unknown option 'run'"},
      {{"--adapter"}, "--adapter wants a value"},
      {{"--adapter", "svga"}, "unknown adapter 'svga'"},
      {{"--user-mode", "800"}, "WIDTHxHEIGHT"},
      {{"--user-mode", "801x600"}, "multiple of"},
      {{"--user-mode", "4096x64"}, "does not fit"},
      {{"--user-mode", "x600"}, "WIDTHxHEIGHT"},
      {{"--pace", "-1"}, "--pace"},
      {{"--pace", "12abc"}, "--pace"},
      {{"--scale", "0"}, "--scale"},
      {{"--scale", "17"}, "--scale"},
      {{"--headless="}, "file name"},
      {{"--no-mouse=yes"}, "takes no value"},
      {{"--record", "r.txt", "--headless", "s.txt"}, "does not go with --headless"},
  };
  for (const auto& [args, why] : cases) {
    const host::ParsedOptions p = host::parse_options(args);
    EXPECT_FALSE(p.ok()) << args[0];
    EXPECT_NE(p.error.find(why), std::string::npos) << args[0] << ": " << p.error;
  }
}

TEST(Options, ExitStatusOfTheCommandLine) {
  // Returns a status that no line below expects, so if the program were started by mistake the
  // comparison would fail.
  const auto never = [] { return 99; };
  EXPECT_EQ(host::run_command_line({"--bogus"}, never), host::kExitUsage);
  EXPECT_EQ(host::run_command_line({"--help"}, never), 0);
  EXPECT_EQ(host::run_command_line({"--version"}, never), 0);
  // The options parse well here; it is the missing script that ends the run, with the same status
  // as a bad option.
  EXPECT_EQ(host::run_command_line({"--headless", "/nonexistent/script.txt"}, never),
            host::kExitUsage);
}

TEST(Options, UsageNamesEveryOptionAndAdapter) {
  const std::string u = host::usage();
  // An option or adapter name added to the program has to be added to this list by hand to be
  // checked.
  for (const char* word :
       {"--adapter", "--no-mouse", "--ansi", "--user-mode", "--pace", "--scale", "--fullscreen",
        "--headless", "--transcript", "--record", "--help", "--version", "vga-mono", "ega-enhanced",
        "ega-mono+hercules", "hercules", "mda", "none"})
    EXPECT_NE(u.find(word), std::string::npos) << word;
  // It points where an installed program's user finds more: no source tree there.
  EXPECT_NE(u.find("man map-explorer"), std::string::npos);
  EXPECT_NE(u.find("/usr/share/doc/map-explorer"), std::string::npos);
  EXPECT_EQ(u.find("(see docs/host.md)"), std::string::npos);
}

}  // namespace
