// Entry point of vondmurv-bench. Runs the rows like any Google Benchmark binary and then prints
// each effect type's busy row against its nearest framework reference row of the same run.
//
//     vondmurv-bench [benchmark options]
//     vondmurv-bench --save-renders=FOLDER      renders every type at its busy setting
//     vondmurv-bench --compare-renders=FOLDER   the same renders against those saved there:
//                                              the RMS of the difference relative to the saved
//                                              signal must stay below -70 dB per type

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace
{
class TableReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
        {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            const auto counter = run.counters.find ("per_frame");
            if (counter != run.counters.end())
                VondBench::recordPerFrame (run.run_name.function_name, counter->second.value);
        }
        ConsoleReporter::ReportRuns (runs);
    }
};

bool option (const char* argument, const char* name, std::string& value)
{
    const auto length = std::strlen (name);
    if (std::strncmp (argument, name, length) != 0 || argument[length] != '=')
        return false;
    value = argument + length + 1;
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    std::string folder;
    for (int i = 1; i < argc; ++i)
    {
        if (option (argv[i], "--save-renders", folder))
            return VondBench::saveRenders (folder);
        if (option (argv[i], "--compare-renders", folder))
            return VondBench::compareRenders (folder, -70.0);
    }

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    VondBench::printRatioTable();
    return 0;
}
