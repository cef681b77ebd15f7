#pragma once

// What the two cold-start programs share: their arguments and how they print a lookup's
// figures. Each program makes one lookup in a fresh process, then a second one, and prints
// both as one line of JSON for scripts/benchmark-report.

#include "Flags.h"
#include "Steps.h"

#include <cstdio>
#include <string>
#include <vector>

namespace zemvo::bench::cold {

struct Arguments
{
    std::string dataFolder;
    std::string key;
    std::string componentId;
    std::string mode; ///< "service", "steps" or "idle"
};

inline Arguments ReadArguments(int argc, char** argv)
{
    const Flags flags(argc, argv, { "--data-dir", "--key", "--component", "--mode" });
    return { flags.Text("--data-dir"), flags.Text("--key"), flags.Text("--component"),
             flags.Text("--mode") };
}

/// The first and the second lookup of the process, whole and by step.
struct Figures
{
    double firstUs = 0;
    double secondUs = 0;
    std::vector<std::string> labels;
    std::vector<double> firstSteps;
    std::vector<double> secondSteps;
};

/// Runs the steps in order, timing each; the time of each step lands in times.
template<typename State, typename Steps>
void RunTimed(State& state, const Steps& steps, std::vector<double>& times)
{
    times.assign(steps.size(), 0.0);
    RunSteps(state, steps, [&](std::size_t i, double us) { times[i] = us; });
}

/// Takes the steps' labels and adds their times up into the two lookups' totals.
template<typename Steps> void AddUpSteps(const Steps& steps, Figures& figures)
{
    for (std::size_t i = 0; i < steps.size(); ++i) {
        figures.labels.emplace_back(steps[i].label);
        figures.firstUs += figures.firstSteps[i];
        figures.secondUs += figures.secondSteps[i];
    }
}

/// Labels are this program's own and hold no quote or backslash.
inline void Print(const char* side, const char* mode, const Figures& figures)
{
    std::printf(R"({"side": "%s", "mode": "%s", "first_us": %.3f, "second_us": %.3f, "steps": [)",
                side, mode, figures.firstUs, figures.secondUs);
    for (std::size_t i = 0; i < figures.labels.size(); ++i) {
        std::printf(R"(%s{"step": "%s", "first_us": %.3f, "second_us": %.3f})", i ? ", " : "",
                    figures.labels[i].c_str(), figures.firstSteps[i], figures.secondSteps[i]);
    }
    std::printf("]}\n");
}

} // namespace zemvo::bench::cold
