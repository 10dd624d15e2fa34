#pragma once

// Memory figures of the benchmark process, from /proc/self/status on Linux;
// elsewhere they read -1 and the helpers do nothing.

// Memory of the process in MB ("VmRSS", "VmHWM").
double status_mb(const char* key);

// Gives the heap's free pages back to the system where the allocator keeps
// them (glibc keeps freed blocks such as the file buffer of a previous load),
// so that a difference of resident sizes counts only live memory.
void release_free_memory();

// Resets the peak resident size (VmHWM) to the present size, so that the
// next peak belongs to what follows.
void reset_peak_memory();
