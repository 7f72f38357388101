#pragma once

#include <sys/types.h>

#include <string>

namespace kit {

// What the thread `tid` of this process waits on, in words for a line a person reads ("reading
// /mnt/share/file", "opening /usr/share/X11/locale/locale.dir", "a connection", "another
// program to end"), as the kernel shows it (/proc/self/task/TID/syscall); empty when the thread
// is not in a wait this can tell. When it waits for another thread of the process, that
// thread's wait is told.
std::string whatThreadWaitsOn(pid_t tid);

}  // namespace kit
