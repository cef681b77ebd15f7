#pragma once

//
//  W A R N I N G
//  -------------
//
// Not part of the API of Qorv.ZemvoLocalDbService, and never installed: it may change from one
// build to the next. It declares the service's lookup of a component's newest row, with what it
// found or why it found nothing (<ZemvoInternal/LookupOutcome.h>), for this project's own
// programs and tests, which reach it through the target zemvo_service_private.
// The lookup and its process-wide state (each thread's connections, the keys the service
// registered) live in the shared library alone, which exports LookUpNewest in
// qorv::ZemvoPrivate: a caller here meets the state a host's calls meet, as Qt keeps one
// connection registry per process. GetComponentOfMaxVersion logs from the lookup and hands out
// its component; the diagnostic program answers from it.

#include <ZemvoInternal/LookupOutcome.h>
#include <ZemvoLocalDbService/ZemvoLocalDbServiceExport.h>

#include <QString>

#include <string>

class QSqlDatabase;

namespace qorv {

namespace ZemvoPrivate::ComponentLookup {

/// The application-data folder the service reads below: read once for the process, on the
/// first ZemvoLocalDbService::Get (which this calls). A program that chooses the folder sets
/// QORV_LOCAL_APPDATA before, as a host would.
ZEMVOLOCALDBSERVICE_EXPORT const QString& AppDataFolder();

/// The newest row of the component in the key's library below the service's folder, or why
/// there is none: the lookup GetComponentOfMaxVersion makes. Takes the key's connection for
/// this thread, opens it, runs the one query and closes it again; throws nothing.
ZEMVOLOCALDBSERVICE_EXPORT LookupOutcome LookUpNewest(const std::wstring& libraryKey,
                                                      const std::wstring& componentId);

/// The query and the reading of its row, as LookUpNewest runs them, on a connection the caller
/// holds open: for the diagnostic program's check, which reads a library through a read-only
/// connection or a copy of its own so that no file changes. The cause is Found, NoRow,
/// IdNotBindable, QueryNotPrepared, QueryFailed or LookupFailed; the key's connections are not
/// touched.
ZEMVOLOCALDBSERVICE_EXPORT LookupOutcome LookUpNewestOn(const QSqlDatabase& database,
                                                        const std::wstring& componentId);

} // namespace ZemvoPrivate::ComponentLookup

/// How the project's code names the lookup.
namespace ComponentLookup = ZemvoPrivate::ComponentLookup;

} // namespace qorv
