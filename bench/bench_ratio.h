#pragma once
// Side-by-side benchmarks: the project's work and a well-known peer doing the
// same work, measured in one process with their repetitions interleaved in a
// random order. After the runs, each comparison is printed as one line
//   RATIO<TAB><work><TAB><peer><TAB><our median CPU time / peer median CPU time>
// which `make bench` (bench/run_all.sh) gathers into one table. A program
// checks that both sides did the same work before it measures (Require), and
// fails without ratios when they did not.
//
//   BENCHMARK(BM_Decode_Ours);
//   BENCHMARK(BM_Decode_Peer);
//   int main(int argc, char** argv) {
//       BenchRatio::Require(OurCount() == PeerCount(), "decode: node counts differ");
//       return BenchRatio::Main(argc, argv, {{"JSON decode", "the peer", "BM_Decode_Ours", "BM_Decode_Peer"}});
//   }
//
// Repetitions (9), interleaving and a short minimum time per repetition are
// defaults; flags given on the command line win.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace BenchRatio {

struct Comparison {
    std::string work;           // what is measured, e.g. "JSON decode, save bucket 2.6 KB"
    std::string peer;           // who it is measured against
    std::string oursBenchmark;  // benchmark names (function name and arguments, e.g. "BM_Frame/1000")
    std::string peerBenchmark;
};

// Stops the program when the two sides did not do the same work.
inline void Require(bool same, const char* what) {
    if (same) return;
    std::fprintf(stderr, "bench: the two sides did not do the same work: %s\n", what);
    std::exit(1);
}

// Console output as usual, and every repetition's CPU time kept by benchmark
// name (CPU time rather than wall time: the machines that run these are often
// shared, and each side's work is single-threaded).
class Collector : public benchmark::ConsoleReporter {
public:
    Collector() : ConsoleReporter(OO_Tabular) {}  // no colours: the lines are read by a script
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            if (run.error_occurred) m_failed = true;
            else m_times[name].push_back(run.GetAdjustedCPUTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }

    bool Failed() const { return m_failed; }

    // Median time of a benchmark, or a negative value when it did not run.
    double Median(const std::string& name) const {
        auto it = m_times.find(name);
        if (it == m_times.end() || it->second.empty()) return -1;
        std::vector<double> t = it->second;
        std::sort(t.begin(), t.end());
        const std::size_t n = t.size();
        return n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2;
    }

private:
    std::map<std::string, std::vector<double>> m_times;
    bool m_failed = false;
};

inline int Main(int argc, char** argv, const std::vector<Comparison>& comparisons) {
    std::vector<std::string> args = {argv[0], "--benchmark_repetitions=9", "--benchmark_enable_random_interleaving=true",
                                     "--benchmark_min_time=0.05"};
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    std::vector<char*> pointers;
    for (auto& a : args) pointers.push_back(a.data());
    int count = static_cast<int>(pointers.size());
    benchmark::Initialize(&count, pointers.data());
    if (benchmark::ReportUnrecognizedArguments(count, pointers.data())) return 1;
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    if (collector.Failed()) return 1;
    for (const Comparison& c : comparisons) {
        const double ours = collector.Median(c.oursBenchmark), peer = collector.Median(c.peerBenchmark);
        if (ours < 0 || peer <= 0) continue;  // filtered out
        std::printf("RATIO\t%s\t%s\t%.2f\n", c.work.c_str(), c.peer.c_str(), ours / peer);
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace BenchRatio
