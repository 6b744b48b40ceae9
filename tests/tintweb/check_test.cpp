// tintweb --check end to end: the shipped base is clean, a broken one gives
// its lines and status 1, the default is the base in use, and a library
// without the check entries is a failure of one line.
#include "tests/tintweb/tintweb_harness.h"

namespace tintweb_test {
namespace {

constexpr const char* kBroken =
    "<Tintrel>\n"
    "<Scheme Name=\"Web\" Descr=\"web\">\n"
    "  <RegExp Start=\"/(same/\" Color0=\"0x0E\"/>\n"
    "  <Block Start=\"/a/\" End=\"/b/\" Scheme=\"Gone\">\n"
    "</Scheme>\n"
    "<Include Name=\"missing.hrc\"/>\n"
    "</Tintrel>\n";

TEST_F(TintwebTest, CheckOfTheShippedBaseFindsNothing) {
  Store("Coloring", RealLibrary());
  Store("ColorBaseHrc", std::nullopt);  // the base beside the program
  Outcome run = Start(Tintweb(), {"--check"});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

TEST_F(TintwebTest, CheckListsEveryProblemWithItsPlace) {
  Store("Coloring", RealLibrary());
  std::string hrc = Write("broken.hrc", kBroken);
  std::string dir = hrc.substr(0, hrc.size() - std::string("broken.hrc").size());
  const std::string want =
      hrc + ":4:3: <Block> has no closing tag before </Scheme> at 5:1\n" +
      hrc + ":3:3: Start pattern /(same/ does not compile: a bracket that is never closed (offset 1)\n" +
      hrc + ":6:1: included file " + dir + "missing.hrc cannot be read\n" +
      hrc + ":4:3: <Block> names scheme Gone, which does not exist; the rule never matches\n";
  Outcome run = Start(Tintweb(), {"--check", hrc});
  EXPECT_EQ(run.out, want);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 1);

  // Without a path: the base the tools would load.
  Store("ColorBaseHrc", hrc);
  Outcome inUse = Start(Tintweb(), {"--check"});
  EXPECT_EQ(inUse.out, want);
  EXPECT_EQ(inUse.status, 1);

  // A base that cannot be read is a problem of the base, not of the run.
  std::string none = dir + "none.hrc";
  Outcome missing = Start(Tintweb(), {"--check", none});
  EXPECT_EQ(missing.out, none + ":1:1: the file cannot be read\n");
  EXPECT_EQ(missing.status, 1);
}

TEST_F(TintwebTest, CheckNeedsALibraryThatChecks) {
  UseStub("");
  ExpectFailure(Start(Tintweb(), {"--check"}), "tintweb: the library " + StubLibrary() + " cannot check a syntax base");
}

}  // namespace
}  // namespace tintweb_test
