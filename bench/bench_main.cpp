#include <benchmark/benchmark.h>

#include <cstring>

// Writes the application directory of the start-up benchmarks (in
// startup_bench.cpp), for a run of this program that a benchmark starts.
int write_bench_app_dir(const char* dir);
void remember_bench_program(const char* path);

int main(int argc, char** argv) {
    remember_bench_program(argv[0]);
    if (argc == 3 && std::strcmp(argv[1], "--write-bench-app-dir") == 0) return write_bench_app_dir(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
