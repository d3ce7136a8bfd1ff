#pragma once
// Side-by-side benchmarks: the project's work and a well-known peer doing the
// same work, measured in one process with their repetitions interleaved in a
// random order. After the runs, each comparison is printed as one line
//   RATIO<TAB><work><TAB><peer><TAB><median><TAB><min><TAB><max>
// of the per-repetition ratio ours / peer in CPU time: the i-th repetition of
// ours is paired with the i-th repetition of the peer (both spread over the
// same interleaved run), so a slow spell of the machine shows as a wide
// range instead of moving the median alone. `make bench` (bench/run_all.sh)
// gathers the lines into tables; a work text "TITLE | SIZE" is one row of
// the sweep TITLE. A program checks that both sides did the same work before
// it measures (Require), and fails without ratios when they did not.
//
//   BENCHMARK(BM_Decode_Ours);
//   BENCHMARK(BM_Decode_Peer);
//   int main(int argc, char** argv) {
//       BenchRatio::Require(OurCount() == PeerCount(), "decode: node counts differ");
//       return BenchRatio::Main(argc, argv, {{"JSON decode", "the peer", "BM_Decode_Ours", "BM_Decode_Peer"}});
//   }
//
// Defaults: REPETITIONS repetitions of at least MIN_SECONDS each, randomly
// interleaved; enough for two runs on a quiet machine to agree within 10%.
// Flags given on the command line win, and so do a benchmark's own
// Repetitions / MinTime / Iterations.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace BenchRatio {

constexpr int REPETITIONS = 30;
constexpr double MIN_SECONDS = 0.15;

struct Comparison {
    std::string work;           // what is measured, e.g. "JSON decode | 2.6 KB" (a sweep row) or "cache file write"
    std::string peer;           // who it is measured against
    std::string oursBenchmark;  // benchmark names (function name and arguments, e.g. "BM_Frame/1000")
    std::string peerBenchmark;
};

// Min, median and max of the ratios of paired repetitions.
struct Spread {
    double min = 0, median = 0, max = 0;
    int pairs = 0;
};

// Stops the program when the two sides did not do the same work.
inline void Require(bool same, const char* what) {
    if (same) return;
    std::fprintf(stderr, "bench: the two sides did not do the same work: %s\n", what);
    std::exit(1);
}

inline double MedianOf(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Pairs ours[i] with peer[i] (as many pairs as the shorter side has runs);
// no pairs when either side has none or a peer time is not positive.
inline Spread PairedRatios(const std::vector<double>& ours, const std::vector<double>& peer) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < ours.size() && i < peer.size(); ++i) {
        if (peer[i] <= 0) return {};
        ratios.push_back(ours[i] / peer[i]);
    }
    if (ratios.empty()) return {};
    Spread s;
    s.pairs = static_cast<int>(ratios.size());
    s.min = *std::min_element(ratios.begin(), ratios.end());
    s.max = *std::max_element(ratios.begin(), ratios.end());
    s.median = MedianOf(std::move(ratios));
    return s;
}

// The RATIO line of one comparison (see the top of this file).
inline void PrintRatio(const std::string& work, const std::string& peer, const Spread& s) {
    std::printf("RATIO\t%s\t%s\t%.2f\t%.2f\t%.2f\n", work.c_str(), peer.c_str(), s.median, s.min, s.max);
}

// Console output as usual, and every repetition's CPU time kept by benchmark
// name in the order the repetitions ran (CPU time rather than wall time: the
// machines that run these are often shared, and each side's work is
// single-threaded).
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

    // Every repetition's time per iteration, in run order (empty when it did not run).
    const std::vector<double>& Times(const std::string& name) const {
        static const std::vector<double> s_none;
        auto it = m_times.find(name);
        return it == m_times.end() ? s_none : it->second;
    }

    // Median time of a benchmark, or a negative value when it did not run.
    double Median(const std::string& name) const { return MedianOf(Times(name)); }

private:
    std::map<std::string, std::vector<double>> m_times;
    bool m_failed = false;
};

inline int Main(int argc, char** argv, const std::vector<Comparison>& comparisons) {
    std::vector<std::string> args = {argv[0], "--benchmark_repetitions=" + std::to_string(REPETITIONS),
                                     "--benchmark_enable_random_interleaving=true",
                                     "--benchmark_min_time=" + std::to_string(MIN_SECONDS)};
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
        const Spread s = PairedRatios(collector.Times(c.oursBenchmark), collector.Times(c.peerBenchmark));
        if (s.pairs == 0) continue;  // filtered out
        PrintRatio(c.work, c.peer, s);
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace BenchRatio
