// base_bench.cpp: speed of the HRC document reader and of the colour base
// loader on a generated document of 200 schemes with 20 rules and 100
// keywords each (4,000 rules and 20,000 keywords), 200 file types and a few
// defines, loaded from memory, and read into a plain root and into a
// MarkupDocument. Targets: reader >= 100 MB/s; load < 50 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "base.h"
#include "markup.h"

using namespace tintrel;

namespace {

constexpr int kSchemes = 200;
constexpr int kRulesPerScheme = 20;
constexpr int kKeywordsPerScheme = 100;

void Add(std::string& out, int n) { out += std::to_string(n); }

// Rules in the proportions of a real base: mostly patterns, some blocks,
// an include and a switch per scheme.
void AddRule(std::string& out, int scheme, int rule) {
  switch (rule % 10) {
    case 0:
      out += "    <Block Start='/\\/\\*/' End='/\\*\\//' Scheme='s";
      Add(out, (scheme + 1) % kSchemes);
      out += "' Color0='comment' Color1='comment'/>\n";
      break;
    case 1:
      if (scheme > 0) {
        out += "    <Include Scheme='s";
        Add(out, scheme - 1);
        out += "'/>\n";
        break;
      }
      [[fallthrough]];
    case 2:
      out += "    <RegExp Start='/\\b(0[xX][\\dA-Fa-f]+)\\b/' Color0='number' Prior='low'/>\n";
      break;
    case 3:
      out += "    <Block Start='/(\\x22)/' End='/(\\x22)/' Scheme='s";
      Add(out, scheme);
      out += "' Color0='string' Color1='0x2E'/>\n";
      break;
    case 4:
      if (rule == 4) {
        out += "    <Switch Match='/^#!.*perl/' Scheme='s0'/>\n";
        break;
      }
      [[fallthrough]];
    default:
      out += "    <RegExp Start='/\\b(word";
      Add(out, rule);
      out += ")\\s*(\\()/' End='/\\)/' Color0='";
      Add(out, rule % 16);
      out += "' Color1='0x1F' Color2='number'/>\n";
      break;
  }
}

std::string GenerateDocument() {
  std::string out = "<?xml version='1.0'?>\n<!-- generated -->\n<Tintrel>\n";
  out += "  <Define Name='comment' Value='0x08'/>\n  <Define Name='number' Value='0x0B'/>\n";
  out += "  <Define Name='string' Value='0x0E'/>\n";
  for (int s = 0; s < kSchemes; ++s) {
    out += "  <Scheme Name='s";
    Add(out, s);
    out += "' Descr='Generated scheme ";
    Add(out, s);
    out += "'>\n";
    for (int r = 0; r < kRulesPerScheme; ++r) AddRule(out, s, r);
    out += "    <KeyWords Color='0x0F'>\n";
    for (int k = 0; k < kKeywordsPerScheme / 2; ++k) {
      out += "      <Word Name='kw";
      Add(out, (k * 7919) % 1000);
      out += "_";
      Add(out, s);
      out += "'/>\n";
    }
    out += "    </KeyWords>\n    <KeyWords MatchCase='False' Color='number'>\n";
    for (int k = 0; k < kKeywordsPerScheme / 2; ++k) {
      out += k % 5 ? "      <Word Name='Ident" : "      <Symb Name='+";
      Add(out, (k * 104729) % 997);
      out += "' Color='0x0A'/>\n";
    }
    out += "    </KeyWords>\n  </Scheme>\n";
    out += "  <Files Exts='/\\.ext";
    Add(out, s);
    out += "$/i' Scheme='s";
    Add(out, s);
    out += "' Color='0x07' Row='0x1E'/>\n";
  }
  out += "</Tintrel>\n";
  return out;
}

const std::string& Document() {
  static const std::string document = GenerateDocument();
  return document;
}

void BM_ParseMarkup(benchmark::State& state) {
  const std::string& doc = Document();
  for (auto _ : state) {
    MarkupNode root;
    ParseMarkup(&root, doc.data(), static_cast<int>(doc.size()));
    benchmark::DoNotOptimize(root.next);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(doc.size()));
  state.counters["document_bytes"] = static_cast<double>(doc.size());
}
BENCHMARK(BM_ParseMarkup)->Unit(benchmark::kMillisecond);

// The same into a MarkupDocument, as the loader reads: nodes and strings in
// the document's blocks instead of two allocations a node.
void BM_ParseMarkupDocument(benchmark::State& state) {
  const std::string& doc = Document();
  for (auto _ : state) {
    MarkupDocument root;
    ParseMarkup(&root, doc.data(), static_cast<int>(doc.size()));
    benchmark::DoNotOptimize(root.next);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_ParseMarkupDocument)->Unit(benchmark::kMillisecond);

void BM_LoadColorBaseFromMemory(benchmark::State& state) {
  const std::string& doc = Document();
  int schemes = 0, rules = 0, keywords = 0;
  for (auto _ : state) {
    ColorBase* base = LoadColorBaseFromMemory(doc.data(), static_cast<int>(doc.size()), 0x07);
    if (!base) {
      state.SkipWithError("the generated document did not load");
      break;
    }
    state.PauseTiming();
    schemes = base->schemeCount;
    rules = keywords = 0;
    for (const Scheme* s = base->schemes; s; s = s->next) {
      rules += s->ruleCount;
      keywords += s->caseCounts[0] + s->nocaseCounts[0];
    }
    state.ResumeTiming();
    FreeColorBase(base);
  }
  state.counters["schemes"] = schemes;
  state.counters["rules"] = rules;
  state.counters["keywords"] = keywords;
}
BENCHMARK(BM_LoadColorBaseFromMemory)->Unit(benchmark::kMillisecond);

}  // namespace
