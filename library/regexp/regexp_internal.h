// regexp_internal.h: what the compiler, the matcher and the start-set
// analysis share inside the pattern engine. Not for the rest of the library.
#pragma once

#include "library/regexp/regexp.h"

// Fills re->startSet, re->startSetKnown and re->quietFailures for a freshly
// compiled program (startset.cpp).
void AnalyseRegExpStart(RegExp* re);

// Fills re->row, rowLength and rowGroups when the freshly compiled program
// is a row of one-character nodes inside groups; rowLength 0 otherwise
// (match.cpp).
void AnalyseRegExpRow(RegExp* re);
