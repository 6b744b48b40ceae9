/* wordcount.c: counts lines, words and bytes of its input,
   a small sample to show Tintrel's colours. */
#include <ctype.h>
#include <stdio.h>

#define BUFFER_SIZE 4096

struct counts {
    unsigned long lines, words, bytes;
};

static void count_buffer(const char *text, size_t length, struct counts *c, int *in_word)
{
    for (size_t i = 0; i < length; ++i) {
        unsigned char ch = (unsigned char)text[i];
        c->bytes++;
        if (ch == '\n')
            c->lines++;
        if (isspace(ch)) {
            *in_word = 0;
        } else if (!*in_word) {
            *in_word = 1;
            c->words++;
        }
    }
}

int main(void)
{
    char buffer[BUFFER_SIZE];
    struct counts c = {0, 0, 0};
    int in_word = 0;
    size_t n;

    while ((n = fread(buffer, 1, sizeof buffer, stdin)) > 0)
        count_buffer(buffer, n, &c, &in_word);
    printf("%lu %lu %lu\n", c.lines, c.words, c.bytes);  // like wc
    return 0x0;
}
