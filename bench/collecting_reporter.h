#pragma once
// A console reporter that also keeps the time per iteration of every run, so a
// bench program can print the median of each benchmark after the runs. Runs
// are kept under their full benchmark name and under their function name.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace HeistBench {

class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.iterations <= 0) continue;
            m_times[run.benchmark_name()].push_back(run.GetAdjustedRealTime());
            if (run.run_name.function_name != run.benchmark_name())
                m_times[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // 0 for a name without runs.
    double Median(const std::string& name) const {
        auto it = m_times.find(name);
        if (it == m_times.end() || it->second.empty()) return 0;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }

private:
    std::map<std::string, std::vector<double>> m_times;
};

}  // namespace HeistBench
