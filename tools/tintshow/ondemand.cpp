// ondemand.cpp: spans made a window at a time with ParseRange (see
// ondemand.h). Entry point: OnDemandSpans.
#include "tools/tintshow/ondemand.h"

#include <algorithm>
#include <thread>

namespace tintshow {

OnDemandSpans::OnDemandSpans(const TintrelTable& table, GetLineProc lines, int lineCount,
                             long long (*lineOffset)(int), FileType* fileType, Scheme* scheme,
                             int windowLines)
    : table_(table), lineCount_(std::max(lineCount, 1)), lineOffset_(lineOffset),
      windowLines_(std::max(windowLines, 1)) {
  context_ = table_.CreateParseContext();
  if (context_ == nullptr) return;
  table_.SetLineSource(context_, lines, nullptr);
  table_.SetContextFileType(context_, fileType, fileType, scheme);
  // The list never has more records than the text has lines: 10 lines with a window of 256 get 10.
  regionLines_ = std::min(windowLines_, lineCount_);
  regions_ = table_.CreateRegionList(context_, regionLines_);
}

OnDemandSpans::~OnDemandSpans() {
  // Also reached when only the region list failed; the context owns that list, so one call frees
  // both.
  if (context_ != nullptr) table_.FreeParseContext(context_);
}

void OnDemandSpans::UseThreads(ParseOnThreadsProc parseOnThreads, int threads) {
  parseOnThreads_ = parseOnThreads;
  const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  threads_ = threads > 0 ? threads : std::min(processors, 4);
}

int OnDemandSpans::ParseStart(int first) const {
  if (first > gapFrom_ && first < gapTo_) return gapFrom_;
  return std::min(first, parsedTo_);
}

bool OnDemandSpans::NeedsLongWork(int first, int count) const {
  if (!ok() || lineOffset_ == nullptr) return false;
  first = std::clamp(first, 0, lineCount_ - 1);
  if (first >= windowFirst_ && first + count <= windowFirst_ + windowCount_) return false;
  int end = std::min(first + std::max(count, windowLines_), lineCount_);
  // No offset exists for lineCount_, so at the text's end the last line's start stands in and its
  // own bytes go uncounted.
  long long bytes = (end >= lineCount_ ? lineOffset_(lineCount_ - 1) : lineOffset_(end)) -
                    lineOffset_(ParseStart(first));
  return bytes > kLongWorkBytes;
}

void OnDemandSpans::Prepare(int first, int count) {
  if (!ok()) return;
  first = std::clamp(first, 0, lineCount_ - 1);
  count = std::clamp(count, 1, lineCount_ - first);
  if (windowCount_ > 0 && first >= windowFirst_ && first + count <= windowFirst_ + windowCount_) {
    return;
  }
  // A screen taller than the list: a list of its height.
  if (count > regionLines_) {
    regionLines_ = count;
    regions_ = table_.CreateRegionList(context_, regionLines_);
    if (regions_ == nullptr) return;
  }
  int window = std::min(regionLines_, lineCount_ - first);
  int from = ParseStart(first);
  int parse = first + window - from;
  if (parseOnThreads_ && threads_ > 1 && first - from >= kThreadedJumpLines) {
    parseOnThreads_(context_, from, first, window, parse, threads_);
    // One stretch without records from the first such line on: a gap left
    // by an earlier jump stays part of it.
    if (gapTo_ <= gapFrom_) gapFrom_ = from;
    gapTo_ = first;
  } else {
    table_.ParseRange(context_, from, first, window, parse);
    // A parse from the gap's start or before rebuilds the tree from there.
    if (from <= gapFrom_) gapFrom_ = gapTo_ = 0;
  }
  linesParsed_ += parse;
  windowFirst_ = first;
  windowCount_ = window;
  // The parse dropped the records of blocks after from and rebuilt them up
  // to its end.
  parsedTo_ = first + window;
}

const ColorRegion* OnDemandSpans::Spans(int line) const {
  // Null also means a line without spans, so call Prepare for the line first.
  if (windowCount_ == 0 || line < windowFirst_ || line >= windowFirst_ + windowCount_) {
    return nullptr;
  }
  return LineSpans(regions_, line);
}

}  // namespace tintshow
