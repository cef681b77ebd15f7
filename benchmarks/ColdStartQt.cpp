// The first lookup of a fresh process through the service, or through the replay of its steps
// (the driver plugin's load, the first open, the first schema read), then a second one.
//
//   zemvo_cold_lookup --data-dir=DIR --key=KEY --component=ID --mode=service|steps|idle
//
// Linked without the sqlite3 library: the driver plugin brings it in, as it does in a host.

#include "ColdStart.h"
#include "QtSteps.h"

#include <ZemvoLocalDbService/ZemvoLocalDbService.h>
#include <ZemvoSupport/ProcessEnvironment.h>

#include <QCoreApplication>
#include <QFile>

#include <exception>

namespace zemvo::bench {

namespace {

bool ServiceLookup(const cold::Arguments& arguments, double& us)
{
    const Clock::time_point start = Clock::now();
    const bool found = qorv::ZemvoLocalDbService::Get()->GetComponentOfMaxVersion(
                           QString::fromStdString(arguments.key).toStdWString(),
                           QString::fromStdString(arguments.componentId).toStdWString())
        != nullptr;
    us = MicrosecondsSince(start);
    return found;
}

} // namespace

// Out of line so that callgrind can count the first lookup alone (--toggle-collect).
ZEMVO_BENCH_STEP bool ColdFirstServiceLookup(const cold::Arguments& arguments, double& us);
ZEMVO_BENCH_STEP void ColdFirstReplay(QtLookup& lookup, std::vector<double>& steps);

bool ColdFirstServiceLookup(const cold::Arguments& arguments, double& us)
{
    return ServiceLookup(arguments, us);
}

void ColdFirstReplay(QtLookup& lookup, std::vector<double>& steps)
{
    cold::RunTimed(lookup, kQtLookupSteps, steps);
}

} // namespace zemvo::bench

int main(int argc, char** argv)
{
    using namespace zemvo::bench;
    QCoreApplication application(argc, argv);
    const cold::Arguments arguments = cold::ReadArguments(argc, argv);
    qorv::ProcessEnvironment::Set("QORV_LOCAL_APPDATA",
                                  QFile::decodeName(arguments.dataFolder.c_str()));
    // The host has made its service before its first lookup.
    qorv::ZemvoLocalDbService::Get();

    cold::Figures figures;
    try {
        if (arguments.mode == "idle") {
            // The process without a lookup: what start-up costs before any.
        } else if (arguments.mode == "service") {
            if (!ColdFirstServiceLookup(arguments, figures.firstUs)
                || !ServiceLookup(arguments, figures.secondUs)) {
                std::fprintf(stderr, "component not found\n");
                return 1;
            }
        } else if (arguments.mode == "steps") {
            QtLookup lookup;
            lookup.appDataFolder = QFile::decodeName(arguments.dataFolder.c_str());
            lookup.key = QString::fromStdString(arguments.key).toStdWString();
            lookup.componentId = QString::fromStdString(arguments.componentId).toStdWString();
            ColdFirstReplay(lookup, figures.firstSteps);
            cold::RunTimed(lookup, kQtLookupSteps, figures.secondSteps);
            cold::AddUpSteps(kQtLookupSteps, figures);
        } else {
            std::fprintf(stderr, "--mode=service, --mode=steps or --mode=idle\n");
            return 2;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    cold::Print("qt", arguments.mode.c_str(), figures);
    return 0;
}
