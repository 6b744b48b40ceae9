// stat_stamp.h (POSIX): a FileStamp from what stat reports.
#pragma once

#include <sys/stat.h>

#include "platform/stamp.h"

namespace platform {

inline void StampFromStat(const struct stat& info, FileStamp* stamp) {
  stamp->size = static_cast<uint64_t>(info.st_size);
  // Widening before the multiplication keeps the product in 64 bits even where time_t is narrower.
  // A time of 2 s and 5 ns becomes 2000000005, so stamps within one second still differ.
  stamp->modified = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  stamp->changed = static_cast<int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
  stamp->device = static_cast<uint64_t>(info.st_dev);
  stamp->index = static_cast<uint64_t>(info.st_ino);
  stamp->kind = S_ISREG(info.st_mode) ? 1 : 2;
}

}  // namespace platform
