#pragma once

// What the two cold-start programs share: their arguments and how they print a lookup's
// figures. Each program makes one lookup in a fresh process, then a second one, and prints
// both as one line of JSON for scripts/benchmark-report.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace zemvobench::cold {

struct Arguments
{
    std::string dataFolder;
    std::string key;
    std::string componentId;
    std::string mode; ///< "service", "steps" or "idle"
};

inline Arguments ReadArguments(int argc, char** argv)
{
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : argument.substr(equals + 1);
        if (name == "--data-dir") {
            arguments.dataFolder = value;
        } else if (name == "--key") {
            arguments.key = value;
        } else if (name == "--component") {
            arguments.componentId = value;
        } else if (name == "--mode") {
            arguments.mode = value;
        }
    }
    return arguments;
}

using Clock = std::chrono::steady_clock;

inline double Since(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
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

/// Takes the steps' labels and adds their times up into the two lookups' totals.
template<typename Entries> void AddUpSteps(const Entries& steps, Figures& figures)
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

/// Runs the steps in order, timing each; the time of each step lands in times.
template<typename State, typename Entries>
void RunSteps(State& state, const Entries& steps, std::vector<double>& times)
{
    times.assign(steps.size(), 0.0);
    Clock::time_point last = Clock::now();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].run) {
            steps[i].run(state);
        }
        const Clock::time_point now = Clock::now();
        times[i] = std::chrono::duration<double, std::micro>(now - last).count();
        last = now;
    }
}

} // namespace zemvobench::cold
