// regexp.h: the library's own pattern engine (compiler, matcher, number reader).
// Entry points: NewRegExpFromPattern / SetRegExpPattern compile "/body/flags";
// ParseRegExp and MatchRegExp search; ReadNumber reads numeric texts.
#pragma once

#include "tintrel.h"

struct RegExp;  // defined below by the compiler's owner

RegExp* NewRegExp();
RegExp* NewRegExpFromPattern(const char* pattern);
int FreeRegExp(RegExp* re);
int SetRegExpPattern(RegExp* re, const char* pattern);
int SetRegExpNoMove(RegExp* re, int flag);
int SetRegExpBackReference(RegExp* re, const char* text, MatchResult* match);
int MatchRegExp(RegExp* re, const char* text, MatchResult* match);
int ParseRegExp(RegExp* re, const char* start, const char* lineBegin, const char* lineEnd,
                MatchResult* match, int noMove);

// 1 when the whole text is a number (decimal, 0x/h/$/#, o/leading 0, b), with
// value set; 0 otherwise, value untouched.
int ReadNumber(const char* text, double* value);
