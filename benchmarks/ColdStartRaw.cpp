// The first lookup of a fresh process with the sqlite3 C library alone, making the calls the
// service makes, step by step, then a second one.
//
//   zemvo_cold_raw --data-dir=DIR --key=KEY --component=ID [--mode=idle]
//
// Qt Core is linked only for the library's layout (the query text and the relative path); it
// is loaded at start, before the lookup, as in a host.

#include "ColdStart.h"
#include "RawSteps.h"

#include <ZemvoInternal/LocalLibraryLayout.h>

#include <QFile>

#include <exception>

namespace zemvobench {

ZEMVO_BENCH_STEP void ColdFirstRawLookup(RawLookup& lookup, std::vector<double>& steps);

void ColdFirstRawLookup(RawLookup& lookup, std::vector<double>& steps)
{
    cold::RunSteps(lookup, kRawLookupSteps, steps);
}

} // namespace zemvobench

int main(int argc, char** argv)
{
    using namespace zemvobench;
    const cold::Arguments arguments = cold::ReadArguments(argc, argv);
    namespace layout = qorv::LocalLibraryLayout;
    cold::Figures figures;
    if (arguments.mode == "idle") {
        cold::Print("raw", "idle", figures);
        return 0;
    }
    try {
        RawLookup lookup;
        lookup.appDataFolder = arguments.dataFolder;
        lookup.key = arguments.key;
        lookup.componentId = arguments.componentId;
        lookup.relativePath = QFile::encodeName(layout::DatabaseRelativePath()).toStdString();
        lookup.sql = layout::NewestRowQuery().toStdString();
        ColdFirstRawLookup(lookup, figures.firstSteps);
        cold::RunSteps(lookup, kRawLookupSteps, figures.secondSteps);
        cold::AddUpSteps(kRawLookupSteps, figures);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    cold::Print("raw", "steps", figures);
    return 0;
}
