// c_sample.h: a generated C-like text and an HRC base of 25 rules (plus the
// small schemes inside comments, strings and preprocessor lines) that colours
// it. Used by the engine benchmarks and by the test that the dispatch tables
// give the same spans as the plain rule walk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace csample {

// 60 keywords, all Words of one case-sensitive table, plus a few symbols.
inline const char* const kKeywords[] = {
    "auto", "break", "case", "char", "const", "continue", "default", "do", "double", "else",
    "enum", "extern", "float", "for", "goto", "if", "inline", "int", "long", "register",
    "restrict", "return", "short", "signed", "sizeof", "static", "struct", "switch", "typedef",
    "union", "unsigned", "void", "volatile", "while", "bool", "true", "false", "size_t",
    "uint8_t", "uint16_t", "uint32_t", "uint64_t", "int8_t", "int16_t", "int32_t", "int64_t",
    "FILE", "printf", "malloc", "free", "memcpy", "memset", "strlen", "strcmp", "calloc",
    "realloc", "assert", "errno", "stdin", "stdout",
};

// The base. Scheme "c" has 25 rules; patterns use the engine's own syntax
// (alternation binds single elements, so alternatives of words are groups).
inline std::string Hrc() {
  // The list is spliced between the two raw literals below, so all the words land in one KeyWords
  // element of scheme "c". They go in unescaped: a keyword holding a quote, "<" or "&" would break
  // the markup.
  std::string words;
  for (const char* word : kKeywords) words += "<Word Name='" + std::string(word) + "'/>";
  return R"hrc(<Tintrel>
<Define Name="comment" Value="0x02"/>
<Define Name="string" Value="0x0E"/>
<Scheme Name="comment">
  <RegExp Start="/\b((TODO)|(FIXME)|(XXX))\b/" Color0="0x4F"/>
  <KeyWords Color="0x0A"><Word Name="NOTE"/></KeyWords>
</Scheme>
<Scheme Name="string">
  <RegExp Start="/(\\[0-7]{1,3})/" Color0="0x0C"/>
  <RegExp Start="/(\\.)/" Color0="0x0C"/>
  <RegExp Start="/(%[\-+ #0]*\d*(\.\d+)?[diouxXeEfgcsp])/" Color0="0x0D"/>
</Scheme>
<Scheme Name="preproc">
  <RegExp Start="/(<[^>]*>)/" Color0="0x0E"/>
  <Block Start='/"/' End='/"/' Scheme="string" Color0="string"/>
  <Block Start="/\/\*/" End="/\*\//" Scheme="comment" Color0="comment"/>
  <RegExp Start="/(\/\/.*)$/" Color0="comment"/>
  <KeyWords Color="0x0F"><Word Name="defined"/></KeyWords>
</Scheme>
<Scheme Name="c">
  <Block Start="/\/\*/" End="/\*\//" Scheme="comment" Color0="comment"/>
  <RegExp Start="/(\/\/.*)$/" Color0="comment"/>
  <Block Start='/"/' End='/"/' Scheme="string" Color0="string"/>
  <RegExp Start="/('\\?.')/" Color0="0x0E"/>
  <Block Start="/^\s*(#\s*\w+)/" End="/$/" Scheme="preproc" Color0="0x0D" Color1="0x05"/>
  <RegExp Start="/\b(0[xX][0-9A-Fa-f]+[uUlL]*)\b/" Color0="0x0B"/>
  <RegExp Start="/\b(\d+\.\d*([eE][+\-]?\d+)?[fFlL]?)/" Color0="0x0B"/>
  <RegExp Start="/\b(\d+[uUlL]*)\b/" Color0="0x0B"/>
  <Block Start="/(\{)/" End="/(\})/" Scheme="c" Color1="0x0F" Color2="0x0F"/>
  <Block Start="/(\()/" End="/(\))/" Scheme="c" Color1="0x07" Color2="0x07"/>
  <Block Start="/(\[)/" End="/(\])/" Scheme="c" Color1="0x07" Color2="0x07"/>
  <RegExp Start="/(->)/" Color0="0x0F"/>
  <RegExp Start="/(\+\+)|(--)/" Color0="0x0F" Color1="0x0F"/>
  <RegExp Start="/([+\-*\/%=<>!&|\^~?:]=?)/" Color0="0x0F"/>
  <RegExp Start="/(;)/" Color0="0x08"/>
  <RegExp Start="/(,)/" Color0="0x08"/>
  <RegExp Start="/(\.\.\.)/" Color0="0x0F"/>
  <RegExp Start="/\b(NULL)\b/" Color0="0x0C"/>
  <RegExp Start="/\b([A-Z][A-Z0-9_]+)\b/" Color0="0x03"/>
  <RegExp Start="/^\s*(\w+):/" Color0="0x06"/>
  <RegExp Start="/\b((goto)|(continue))\s+(\w+)/" Color0="0x0C" Color3="0x06"/>
  <RegExp Start="/(\\)$/" Color0="0x0D"/>
  <RegExp Start="/(\s+)$/" Color0="0x40"/>
  <RegExp Start="/(@\w+)/" Color0="0x0A" Prior="Low"/>
  <RegExp Start="/\b(_\w*)/" Color0="0x07" Prior="Low"/>
  <KeyWords MatchCase="True" Color="0x0F">)hrc" +
         words + R"hrc(</KeyWords>
  <KeyWords MatchCase="True" Color="0x0E"><Symb Name="::"/><Symb Name="."/></KeyWords>
</Scheme>
<Files Exts="/\.[ch]$/" Scheme="c" Color="0x07"/>
</Tintrel>
)hrc";
}

// A small deterministic generator (no dependence on the library's rand).
struct Random {
  // The whole state of the generator. Every draw advances it, so adding or removing a draw
  // anywhere changes all the text after that point.
  uint32_t state;
  uint32_t Next() {
    // Unsigned arithmetic wraps modulo 2^32, which is well defined. The added constant moves a
    // zero state on, so a seed of 0 works too.
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat with short periods, so eight are dropped. Results
    // are in 0 to 2^24 - 1.
    return state >> 8;
  }
  // Gives 0 to n - 1. n must be positive, since 0 would divide by zero, and values above 2^24 - 1
  // cannot come out however large n is.
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
};

inline std::string Identifier(Random& random) {
  static const char* const kParts[] = {"count", "buffer", "node", "index", "value", "next",
                                       "size", "item", "list", "data", "_tmp", "result"};
  // 12 is the size of kParts, here and in the second draw; change them together.
  std::string name = kParts[random.Below(12)];
  // One name in three gets a second part and, independently, one in four a number from 0 to 99, as
  // in "node_size42". The part "_tmp" brings its own underscore, so "count__tmp" can occur.
  if (random.Below(3) == 0) {
    name += '_';
    name += kParts[random.Below(12)];
  }
  if (random.Below(4) == 0) name += std::to_string(random.Below(100));
  return name;
}

// 60 must stay the length of kKeywords: a larger bound reads past the array, a smaller one leaves
// the last words out of the text.
inline std::string Keyword(Random& random) { return kKeywords[random.Below(60)]; }

inline std::string Number(Random& random) {
  switch (random.Below(4)) {
    case 0: return std::to_string(random.Below(100000));
    // Decimal digits are valid hex digits too. Adding 1000 keeps the number at four digits, as in
    // 0x4821u.
    case 1: return "0x" + std::to_string(random.Below(9000) + 1000) + "u";
    // The fraction has no leading zeros: draws of 57 and 5 give 57.5e-3.
    case 2: return std::to_string(random.Below(100)) + "." + std::to_string(random.Below(1000)) + "e-3";
    default: return std::to_string(random.Below(10));
  }
}

inline std::string Expression(Random& random, int depth = 0) {
  std::string out;
  // The first three cases do not recurse, and from depth 3 on only they can be drawn, which ends
  // the recursion. Keep them first. With two operands at each level, one expression has at most 8
  // innermost operands.
  switch (random.Below(depth > 2 ? 3 : 6)) {
    case 0: out = Identifier(random); break;
    case 1: out = Number(random); break;
    case 2: out = Identifier(random) + "->" + Identifier(random); break;
    case 3:
      out = "(";  // built by appending: g++ 12 warns wrongly about "(" + std::string
      out += Expression(random, depth + 1);
      out += " + ";
      out += Expression(random, depth + 1);
      out += ")";
      break;
    case 4: out = Identifier(random) + "[" + Expression(random, depth + 1) + "]"; break;
    default:
      out = Identifier(random) + "(" + Expression(random, depth + 1) + ", " +
            Expression(random, depth + 1) + ")";
      break;
  }
  return out;
}

// One function of the text: a comment, a signature, a body with nested
// blocks, strings, numbers and keywords.
inline void Function(Random& random, std::vector<std::string>& lines) {
  if (random.Below(3) == 0) {
    lines.push_back("/* " + Identifier(random) + ": computes the " + Identifier(random) + " of a list.");
    lines.push_back(" * TODO: check " + Identifier(random) + " for NULL before use @param");
    lines.push_back(" */");
  }
  // The type is any keyword, so "static while node(" can occur: the text has to look like C to the
  // rules, not compile.
  lines.push_back("static " + Keyword(random) + " " + Identifier(random) + "(const char *" +
                  Identifier(random) + ", size_t " + Identifier(random) + ") {");
  int statements = 4 + random.Below(10);
  // Counts the open braces, the function's own included, so it never falls below 1.
  int depth = 1;
  for (int i = 0; i < statements; i++) {
    // Taken before the switch changes depth, so a line that opens a block is indented like its
    // surroundings.
    std::string indent(static_cast<size_t>(depth) * 4, ' ');
    switch (random.Below(9)) {
      case 0:
        lines.push_back(indent + "if (" + Expression(random) + " > " + Number(random) + ") {");
        depth++;
        break;
      case 1:
        lines.push_back(indent + "for (int " + Identifier(random) + " = 0; i < " + Number(random) +
                        "; i++) {");
        depth++;
        break;
      case 2:
        // The doubled backslash leaves the two characters \n in the text, which gives the string
        // scheme an escape to match besides %s and %d.
        lines.push_back(indent + "printf(\"%s: %d items\\n\", " + Identifier(random) + ", " +
                        Expression(random) + ");");
        break;
      case 3:
        lines.push_back(indent + Identifier(random) + " = " + Expression(random) + ";  // " +
                        Identifier(random) + " " + Keyword(random));
        break;
      case 4:
        // Only inner blocks are closed here. Depth drops first, so the brace lines up with the
        // line that opened it: from depth 3 it gets 8 spaces. At depth 1 a return is written
        // instead, leaving the function open.
        if (depth > 1) {
          depth--;
          lines.push_back(std::string(static_cast<size_t>(depth) * 4, ' ') + "}");
        } else {
          lines.push_back(indent + "return " + Expression(random) + ";");
        }
        break;
      case 5:
        lines.push_back(indent + Keyword(random) + " " + Identifier(random) + " = '" +
                        static_cast<char>('a' + random.Below(26)) + "';");
        break;
      case 6:
        lines.push_back(indent + "while (" + Identifier(random) + " != NULL && " +
                        Expression(random) + ") " + Identifier(random) + "++;");
        break;
      case 7:
        // The name fits the rule for capitals, and the string contains escaped quotes, the
        // character that otherwise ends a string block.
        lines.push_back(indent + "MAX_" + std::to_string(random.Below(50)) + "(" +
                        Expression(random) + ", \"" + Identifier(random) + " \\\"quoted\\\"\");");
        break;
      default:
        lines.push_back(indent + "/* " + Identifier(random) + " */ " + Identifier(random) +
                        " += " + Number(random) + ";");
        break;
    }
  }
  // Closes the inner blocks the random statements left open, innermost first. The function's own
  // brace follows after the last return.
  while (depth > 1) {
    depth--;
    lines.push_back(std::string(static_cast<size_t>(depth) * 4, ' ') + "}");
  }
  lines.push_back("    return " + Expression(random) + ";");
  lines.push_back("}");
  lines.push_back("");
}

// count lines of C-like text, the same for the same seed.
inline std::vector<std::string> Text(int count, uint32_t seed = 12345) {
  Random random{seed};
  std::vector<std::string> lines;
  // Tested only between items, and a function adds many lines at once, so the text usually runs
  // past count.
  while (static_cast<int>(lines.size()) < count) {
    switch (random.Below(8)) {
      case 0:
        lines.push_back("#include <" + Identifier(random) + ".h>");
        break;
      case 1:
        lines.push_back("#define " + std::string("LIMIT_") + std::to_string(random.Below(99)) + " " +
                        Number(random) + "  /* limit */");
        break;
      case 2:
        lines.push_back("#if defined(" + Identifier(random) + ") && " + Number(random) + " > 2");
        break;
      // Five of the eight draws lead here, so functions make up the bulk of the text.
      default:
        Function(random, lines);
        break;
    }
  }
  // Cuts the surplus, possibly in the middle of a function, so the last lines may leave blocks or
  // a comment open. count must not be negative, as the cast would make it huge; 0 gives an empty
  // text.
  lines.resize(static_cast<size_t>(count));
  return lines;
}

}  // namespace csample
