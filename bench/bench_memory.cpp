/*
 * Scans the kernel's text status of this process for a single figure, and steadies such figures
 * between measurements by trimming the heap and restarting the peak.
 */
#include "bench_memory.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

double status_mb(const char* key) {
#ifdef __linux__
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    double mb = -1;
    const size_t key_len = std::char_traits<char>::length(key);
    while (std::fgets(line, sizeof line, f)) {
        // The colon must follow directly, so a key that is only the beginning of a longer field
        // name does not match.
        if (std::char_traits<char>::compare(line, key, key_len) == 0 && line[key_len] == ':') {
            mb = std::strtod(line + key_len + 1, nullptr) / 1024.0;  // kB
            break;
        }
    }
    std::fclose(f);
    return mb;
#else
    (void)key;
    return -1;
#endif
}

void release_free_memory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void reset_peak_memory() {
#ifdef __linux__
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
#endif
}
