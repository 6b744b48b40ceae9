// PatternAsNames (Files patterns as the names people read) and LooksBinary.
#include <gtest/gtest.h>

#include <string>

#include "tools/common/toolcommon.h"

namespace {

TEST(PatternAsNames, FixedAlternativesBecomeGlobsOrNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"/\\.go$/i", "*.go"},
      {"/\\.((c)|(h))$/i", "*.c *.h"},
      {"/\\.[chiCHI]$/", "*.c *.h *.i *.C *.H *.I"},
      {"/\\.cmake(\\.in)?$/i", "*.cmake.in *.cmake"},
      {"/\\.di?$/", "*.di *.d"},
      {"/\\.((c\\+\\+)|(cc))$/i", "*.c++ *.cc"},
      {"/(^|[\\/\\\\])((Rakefile)|(Gemfile))$/", "Rakefile Gemfile"},
      {"/(^|[\\/\\\\])\\.((bashrc)|(profile))$/i", ".bashrc .profile"},
      {"/(^|[\\/\\\\])CMakeLists\\.txt$/i", "CMakeLists.txt"},
      // More than fixed texts: the pattern as it is.
      {"/\\.((phtml)|(php\\d?))$/i", "/\\.((phtml)|(php\\d?))$/i"},
      {"/nginx.*\\.conf$/i", "/nginx.*\\.conf$/i"},
      {"/(^|[\\/\\\\])[^.\\/\\\\]+$/", "/(^|[\\/\\\\])[^.\\/\\\\]+$/"},
      {"/./", "/./"},
      {"/\\.x/", "/\\.x/"},  // not anchored at the name's end
      {"/\\.(a|b$/", "/\\.(a|b$/"},
      {"", ""},
      {"/$/", "/$/"},
  };
  for (const auto& [pattern, names] : cases) EXPECT_EQ(toolcommon::PatternAsNames(pattern), names) << pattern;
  // Too many names to be of help: the pattern.
  std::string many = "/\\.[abcdefgh][abcdefgh][abcdefgh]$/";
  EXPECT_EQ(toolcommon::PatternAsNames(many), many);
}

TEST(LooksBinary, AZeroByteInTheFirstBytes) {
  struct Case {
    std::size_t size, zeroAt;  // zeroAt == size: none
    bool binary;
  };
  const std::size_t probe = toolcommon::kBinaryProbe;
  for (const Case& c : {Case{0, 0, false}, Case{10, 10, false}, Case{10, 0, true}, Case{probe + 10, probe - 1, true},
                        Case{probe + 10, probe, false}, Case{probe * 4, probe * 4, false}}) {
    std::string text(c.size, 'a');
    if (c.zeroAt < c.size) text[c.zeroAt] = '\0';
    EXPECT_EQ(toolcommon::LooksBinary(text.data(), text.size()), c.binary) << c.size << " " << c.zeroAt;
  }
}

}  // namespace
