/* sample.c: a small C program for the golden test.
   TODO: nothing, it is a sample. */
#include <stdio.h>
#include "local.h"
#define SQUARE(x) ((x) * (x)) /* a macro */
#define LONG_MACRO(a, b) \
    do { a = b; } while (0)
#if defined(__GNUC__) && __GNUC__ >= 4
#  pragma once
#endif

typedef unsigned long size_type;  // a type
static const char *names[] = {"alpha", "be\"ta", u8"gamma\x41\101\n"};
enum color { RED = 0x1F, GREEN = 017, BLUE = 0b101 };

int main(int argc, char **argv) {
    size_t n = sizeof(names) / sizeof names[0];
    double d = 1.5e-3 + .25 + 10.f + 3ULL;
    char c = '\'', t = '\t';
    for (int i = 0; i < argc && n > 0; i++)
        printf("%s: %5.2f %%\n", argv[i], d);
    if (c == 'x') return NULL != 0;
    x86_64_label: goto x86_64_label;
    return 0;
}
