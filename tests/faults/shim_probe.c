/* shim_probe.c: writes one line to a pipe and one to a regular file (both
 * past the standard streams) and says which writes went through, for
 * shim_test.sh to run under the fault shim. */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static void Report(const char* what, ssize_t written) {
  if (written == 6) {
    printf("%s: written\n", what);
  } else {
    printf("%s: failed (%s)\n", what, written < 0 ? strerror(errno) : "short");
  }
}

int main(int argc, char** argv) {
  int ends[2];
  if (argc != 2 || pipe(ends) != 0) return 2;
  fcntl(ends[0], F_SETFL, O_NONBLOCK);  /* a failed write must not leave the read waiting */
  int file = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (file < 0) return 2;
  Report("pipe", write(ends[1], "a line", 6));
  char back[8] = {0};
  if (read(ends[0], back, 6) != 6 || memcmp(back, "a line", 6) != 0) printf("pipe: not read back\n");
  Report("file", write(file, "a line", 6));
  close(file);
  return 0;
}
