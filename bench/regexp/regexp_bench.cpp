// Benchmarks of the pattern engine on the paths the highlighter takes most:
// compiling a rule pattern, an anchored attempt that the pre-check rejects,
// an anchored identifier match, and a forward search for a block's end.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "regexp.h"

using namespace tintrel;

namespace {

// Stops a benchmark whose case does not behave as described.
void Expect(benchmark::State& state, bool ok) {
  if (!ok) state.SkipWithError("unexpected match result");
}

// A rule pattern of the kind a syntax base is full of.
const char kRulePattern[] = "/\\b(0x[\\da-fA-F]+|\\d+(\\.\\d*)?([eE][+\\-]?\\d+)?)[uUlL]{0,2}\\b/i";

void CompileRulePattern(benchmark::State& state) {
  RegExp* re = NewRegExp();
  for (auto _ : state) {
    int ok = SetRegExpPattern(re, kRulePattern);
    benchmark::DoNotOptimize(ok);
  }
  Expect(state, GetRegExpFacts(re) != nullptr);
  FreeRegExp(re);
}
BENCHMARK(CompileRulePattern);

// "/\/\//" anchored at a column holding "x": rejected on the first character.
void AnchoredPreCheckRejects(benchmark::State& state) {
  RegExp* re = NewRegExpFromPattern("/\\/\\/.*$/");
  const char line[] = "x = y + z; // comment";
  const char* end = line + std::strlen(line);
  MatchResult m;
  Expect(state, ParseRegExp(re, line, line, end, &m, 1) == 0 && ParseRegExp(re, line + 11, line, end, &m, 1) == 1);
  for (auto _ : state) {
    int found = ParseRegExp(re, line, line, end, &m, 1);
    benchmark::DoNotOptimize(found);
  }
  FreeRegExp(re);
}
BENCHMARK(AnchoredPreCheckRejects);

// An identifier rule matched at the start of "counter_value42 += 1;".
void AnchoredIdentifierMatch(benchmark::State& state) {
  RegExp* re = NewRegExpFromPattern("/[A-Za-z_]\\w*/");
  const char line[] = "    counter_value42 += 1;";
  const char* end = line + std::strlen(line);
  MatchResult m;
  Expect(state, ParseRegExp(re, line + 4, line, end, &m, 1) == 1 && m.ends[0] == 19);
  for (auto _ : state) {
    int found = ParseRegExp(re, line + 4, line, end, &m, 1);
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(m);
  }
  FreeRegExp(re);
}
BENCHMARK(AnchoredIdentifierMatch);

// The same between word tests (\\b word start, \\B word end), as rules are
// often written.
void AnchoredBoundedIdentifierMatch(benchmark::State& state) {
  RegExp* re = NewRegExpFromPattern("/\\b[A-Za-z_]\\w*\\B/");
  const char line[] = "    counter_value42 += 1;";
  const char* end = line + std::strlen(line);
  MatchResult m;
  Expect(state, ParseRegExp(re, line + 4, line, end, &m, 1) == 1 && m.ends[0] == 19);
  for (auto _ : state) {
    int found = ParseRegExp(re, line + 4, line, end, &m, 1);
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(m);
  }
  FreeRegExp(re);
}
BENCHMARK(AnchoredBoundedIdentifierMatch);

// The end of a block comment, searched forward over a 100-character line
// that holds it only at its end.
void ForwardSearchTwoCharacterEnd(benchmark::State& state) {
  RegExp* re = NewRegExpFromPattern("/\\*\\//");
  std::string line(98, ' ');
  for (size_t i = 0; i < line.size(); i += 7) line[i] = '*';  // near misses
  line += "*/";
  MatchResult m;
  Expect(state, ParseRegExp(re, line.data(), line.data(), line.data() + line.size(), &m, 0) == 1 &&
                    m.starts[0] == 98);
  for (auto _ : state) {
    int found = ParseRegExp(re, line.data(), line.data(), line.data() + line.size(), &m, 0);
    benchmark::DoNotOptimize(found);
  }
  FreeRegExp(re);
}
BENCHMARK(ForwardSearchTwoCharacterEnd);

// The same end pattern with a group, which rules out skipping positions.
void ForwardSearchGroupedEnd(benchmark::State& state) {
  RegExp* re = NewRegExpFromPattern("/(\\*)\\//");
  std::string line(98, ' ');
  for (size_t i = 0; i < line.size(); i += 7) line[i] = '*';
  line += "*/";
  MatchResult m;
  Expect(state, ParseRegExp(re, line.data(), line.data(), line.data() + line.size(), &m, 0) == 1 &&
                    m.starts[0] == 98);
  for (auto _ : state) {
    int found = ParseRegExp(re, line.data(), line.data(), line.data() + line.size(), &m, 0);
    benchmark::DoNotOptimize(found);
  }
  FreeRegExp(re);
}
BENCHMARK(ForwardSearchGroupedEnd);

}  // namespace

BENCHMARK_MAIN();
