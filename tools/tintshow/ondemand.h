// ondemand.h: the spans of a text made only as far as the screen needs
// them, with the resumable ParseRange, as the editor plug-in does. Entry
// point: OnDemandSpans (a SpanSource for the view, and the whole text line
// by line for piped output).
//
// The context's block tree carries the state of every block open at a
// line, so a window can be parsed from its own first line as long as every
// line before it has been parsed once: the tree is exact up to the line
// where the last parse ended (parsedTo). A window further down parses from
// there on; a window above it parses from its own first line, which
// rebuilds the tree from there.
//
// A jump far down (G, N%, a search hit) can parse the lines before the
// window on threads (UseThreads): the tree then holds nothing for those
// lines, so a window among them parses from where the lines without
// records begin (gapFrom), which rebuilds the tree from there.
#ifndef TINTREL_TINTSHOW_ONDEMAND_H
#define TINTREL_TINTSHOW_ONDEMAND_H

#include <string>

#include "tintrel.h"
#include "tools/tintshow/view.h"

namespace tintshow {

class OnDemandSpans : public SpanSource {
 public:
  // Colours the text whose lines come from lines (lineCount of them, with
  // lineBytes(n) the offset of line n's start in the text, for the cost of
  // a parse) in file type fileType with scheme. Makes its context through
  // table; windowLines is the least size of a parsed window.
  OnDemandSpans(const TintrelTable& table, GetLineProc lines, int lineCount,
                long long (*lineOffset)(int line), FileType* fileType, Scheme* scheme,
                int windowLines = 256);
  ~OnDemandSpans() override;
  OnDemandSpans(const OnDemandSpans&) = delete;
  OnDemandSpans& operator=(const OnDemandSpans&) = delete;

  // Far jumps parse the lines before the window with parseOnThreads (the
  // library's ParseRangeOnThreads) on threads threads (0: one per
  // processor, at most 4); null or 1 thread: on one.
  using ParseOnThreadsProc = int(TINTREL_CALL*)(ParseContext*, int, int, int, int, int);
  void UseThreads(ParseOnThreadsProc parseOnThreads, int threads = 0);

  // Lines before a window from which a jump parses them on threads: the
  // library's own least stretch (two of its chunks of 4096 lines).
  static constexpr int kThreadedJumpLines = 8192;

  // False when the context or its region list could not be made.
  bool ok() const { return regions_ != nullptr; }

  void Prepare(int first, int count) override;
  bool NeedsLongWork(int first, int count) const override;
  const ColorRegion* Spans(int line) const override;

  // What the parses have read so far: lines given to ParseRange in all (for
  // tests and the benchmark, which compare the work of two sizes).
  long long linesParsed() const { return linesParsed_; }

  // Parses of more than this many bytes are long enough for a note.
  static constexpr long long kLongWorkBytes = 4 << 20;

 private:
  // The line a parse for the window from first on starts at.
  int ParseStart(int first) const;

  const TintrelTable& table_;
  int lineCount_;
  long long (*lineOffset_)(int);
  ParseContext* context_ = nullptr;
  RegionList* regions_ = nullptr;
  int regionLines_ = 0;     // records of the region list
  int windowLines_;         // least lines of a window
  int windowFirst_ = 0;     // the window the region list holds: [first, first + count)
  int windowCount_ = 0;
  int parsedTo_ = 0;        // the block tree is exact for the lines before this one
  int gapFrom_ = 0;         // but for [gapFrom_, gapTo_): lines a jump parsed on threads
  int gapTo_ = 0;
  ParseOnThreadsProc parseOnThreads_ = nullptr;
  int threads_ = 1;
  long long linesParsed_ = 0;
};

}  // namespace tintshow

#endif  // TINTREL_TINTSHOW_ONDEMAND_H
