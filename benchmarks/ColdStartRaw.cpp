// The first lookup of a fresh process with the sqlite3 C library alone, making the calls the
// service makes, step by step, then a second one.
//
//   zemvo_cold_raw --data-dir=DIR --key=KEY --component=ID [--mode=idle]
//
// Qt Core is linked only for the library's layout (the query text and the relative path); it
// is loaded at start, before the lookup, as in a host.

#include "ColdStart.h"
#include "RawSteps.h"

#include <exception>

namespace zemvo::bench {

ZEMVO_BENCH_STEP void ColdFirstRawLookup(RawLookup& lookup, std::vector<double>& steps);

void ColdFirstRawLookup(RawLookup& lookup, std::vector<double>& steps)
{
    cold::RunTimed(lookup, kRawLookupSteps, steps);
}

} // namespace zemvo::bench

int main(int argc, char** argv)
{
    using namespace zemvo::bench;
    const cold::Arguments arguments = cold::ReadArguments(argc, argv);
    cold::Figures figures;
    if (arguments.mode == "idle") {
        cold::Print("raw", "idle", figures);
        return 0;
    }
    try {
        RawLookup lookup(arguments.dataFolder, arguments.key);
        lookup.componentId = arguments.componentId;
        ColdFirstRawLookup(lookup, figures.firstSteps);
        cold::RunTimed(lookup, kRawLookupSteps, figures.secondSteps);
        cold::AddUpSteps(kRawLookupSteps, figures);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    cold::Print("raw", "steps", figures);
    return 0;
}
