/* fault_shim.c: input and output faults for the tests, loaded with
 * LD_PRELOAD into a program under test (natively only). It stands in front
 * of the C library's write, fwrite, read and pread for regular files other than
 * the standard streams (pipes, sockets, event descriptors and devices pass
 * untouched: a full disk does not stop a thread's wake-up pipe), and fails
 * them as the environment says:
 *
 *   TINTREL_FAULT_WRITE_LIMIT=N  the disk is full after N more bytes: a write
 *                                that would pass them writes up to them and
 *                                then fails with ENOSPC (0: every write fails)
 *   TINTREL_FAULT_SHORT_READ=N   each read hands over at most N bytes
 *   TINTREL_FAULT_READ_ERROR=1   every read fails with EIO
 *   TINTREL_FAULT_CHANGE=truncate:PATH or grow:PATH
 *                                right after the first read (read or fread)
 *                                of the file at the absolute PATH, the file is
 *                                truncated to no bytes, or grows by a line, as
 *                                if another program changed it meanwhile
 *
 * Test code only: nothing of the product links it.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

static long long Setting(const char* name, long long absent) {
  const char* text = getenv(name);
  return text && *text ? atoll(text) : absent;
}

/* Bytes the disk still takes; -1 = no limit. Read once from the environment. */
static long long gRoom = -2;

static long long* Room(void) {
  if (gRoom == -2) gRoom = Setting("TINTREL_FAULT_WRITE_LIMIT", -1);
  return &gRoom;
}

/* How many of size bytes the disk takes now (and takes them). */
static size_t Take(size_t size) {
  long long* room = Room();
  if (*room < 0) return size;
  size_t taken = (long long)size <= *room ? size : (size_t)*room;
  *room -= (long long)taken;
  return taken;
}

static int Faulted(int fd) {
  struct stat status;
  return fd > 2 && fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

/* TINTREL_FAULT_CHANGE, done once: when fd is the file it names. */
static void ChangeAfterRead(int fd) {
  static int done = 0;
  const char* change = getenv("TINTREL_FAULT_CHANGE");
  const char* path = change ? strchr(change, ':') : NULL;
  if (done || !path || fd < 0) return;
  ++path;
  char link[64], target[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t length = readlink(link, target, sizeof target - 1);
  if (length <= 0) return;
  target[length] = 0;
  if (strcmp(target, path) != 0) return;
  done = 1;
  if (strncmp(change, "truncate:", 9) == 0) {
    if (truncate(path, 0) != 0) abort();
  } else {
    FILE* file = fopen(path, "ab");
    if (!file || fputs("int grown;\n", file) < 0 || fclose(file) != 0) abort();
  }
}

ssize_t write(int fd, const void* data, size_t size) {
  static ssize_t (*real)(int, const void*, size_t) = NULL;
  if (!real) real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
  if (!Faulted(fd) || size == 0) return real(fd, data, size);
  size_t taken = Take(size);
  if (taken == 0) {
    errno = ENOSPC;
    return -1;
  }
  return real(fd, data, taken);
}

size_t fwrite(const void* data, size_t item, size_t count, FILE* stream) {
  static size_t (*real)(const void*, size_t, size_t, FILE*) = NULL;
  if (!real) real = (size_t(*)(const void*, size_t, size_t, FILE*))dlsym(RTLD_NEXT, "fwrite");
  if (!Faulted(fileno(stream)) || item == 0 || count == 0) return real(data, item, count, stream);
  size_t taken = Take(item * count) / item;
  size_t written = taken ? real(data, item, taken, stream) : 0;
  if (written < count) errno = ENOSPC;
  return written;
}

ssize_t read(int fd, void* buffer, size_t size) {
  static ssize_t (*real)(int, void*, size_t) = NULL;
  if (!real) real = (ssize_t(*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
  if (!Faulted(fd)) return real(fd, buffer, size);
  if (Setting("TINTREL_FAULT_READ_ERROR", 0)) {
    errno = EIO;
    return -1;
  }
  long long most = Setting("TINTREL_FAULT_SHORT_READ", 0);
  if (most > 0 && size > (size_t)most) size = (size_t)most;
  ssize_t got = real(fd, buffer, size);
  ChangeAfterRead(fd);
  return got;
}

/* Reads at an offset: the same faults as read, without the change after. */
static ssize_t FaultedReadAt(ssize_t (*real)(int, void*, size_t, off_t), int fd, void* buffer, size_t size,
                             off_t offset) {
  if (!Faulted(fd)) return real(fd, buffer, size, offset);
  if (Setting("TINTREL_FAULT_READ_ERROR", 0)) {
    errno = EIO;
    return -1;
  }
  long long most = Setting("TINTREL_FAULT_SHORT_READ", 0);
  if (most > 0 && size > (size_t)most) size = (size_t)most;
  return real(fd, buffer, size, offset);
}

ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
  static ssize_t (*real)(int, void*, size_t, off_t) = NULL;
  if (!real) real = (ssize_t(*)(int, void*, size_t, off_t))dlsym(RTLD_NEXT, "pread");
  return FaultedReadAt(real, fd, buffer, size, offset);
}

ssize_t pread64(int fd, void* buffer, size_t size, off_t offset) {
  static ssize_t (*real)(int, void*, size_t, off_t) = NULL;
  if (!real) real = (ssize_t(*)(int, void*, size_t, off_t))dlsym(RTLD_NEXT, "pread64");
  return FaultedReadAt(real, fd, buffer, size, offset);
}

/* The C library's fread reads without going through read above. */
size_t fread(void* buffer, size_t item, size_t count, FILE* stream) {
  static size_t (*real)(void*, size_t, size_t, FILE*) = NULL;
  if (!real) real = (size_t(*)(void*, size_t, size_t, FILE*))dlsym(RTLD_NEXT, "fread");
  size_t got = real(buffer, item, count, stream);
  if (Faulted(fileno(stream))) ChangeAfterRead(fileno(stream));
  return got;
}
