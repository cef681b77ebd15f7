/*
 * Turns one set of findings, together with the environment, into a JSON object for programs or
 * aligned lines for people. Both start from the environment and carry the same verdict, but treat
 * what is unknown differently. The JSON keeps a fixed set of keys and adds a few error keys when
 * there is something to tell, whereas the text leaves out lines whose question was not reached.
 * Nothing is examined or judged here, so the findings must be complete, with their problems
 * already filled in, before either function is called.
 */
#include "FindingsReport.h"

#include "Environment.h"
#include "Outcome.h"

#include <ZemvoInternal/LocalLibraryLayout.h>

#include <QJsonArray>
#include <QJsonValue>

namespace zemvo::localdb {

QJsonObject FindingsJson(const Environment& environment, const LibraryFindings& findings)
{
    // Columns become one object keyed by name, such as "Id": true, so a reader can ask for a
    // column without searching a list.
    QJsonObject columns;
    for (const auto& column : findings.columns) {
        columns.insert(column.name, column.exists);
    }
    QJsonArray problems;
    // The array keeps the order of the findings, which puts the most serious problem first.
    for (const Problem& problem : findings.problems) {
        problems.append(QJsonObject { { QStringLiteral("what"), problem.what },
                                      { QStringLiteral("fix"), problem.fix },
                                      { QStringLiteral("unusable"), problem.unusable } });
    }
    // These keys are present whatever failed. A count that could not be taken stays -1 and is not
    // left out, so a reader must not take it for a number of rows. "indexed" has three states:
    // true, false, and null when there was no query plan to tell from.
    QJsonObject json {
        { QStringLiteral("environment"), EnvironmentJson(environment) },
        { QStringLiteral("databasePath"), findings.databasePath },
        { QStringLiteral("databaseExists"), findings.databaseExists },
        { QStringLiteral("databaseRegularFile"), findings.databaseIsRegularFile },
        { QStringLiteral("timeStampPath"), findings.timeStampPath },
        { QStringLiteral("timeStampExists"), findings.timeStampExists },
        { QStringLiteral("journalMode"), findings.journalMode },
        { QStringLiteral("hotJournal"), findings.hotJournal },
        { QStringLiteral("readThrough"), findings.readThrough },
        { QStringLiteral("databaseOpens"), findings.databaseOpens },
        { QStringLiteral("integrity"), findings.integrity },
        { QStringLiteral("tableExists"), findings.tableExists },
        { QStringLiteral("columns"), columns },
        { QStringLiteral("rows"), static_cast<qint64>(findings.rowCount) },
        { QStringLiteral("distinctIds"), static_cast<qint64>(findings.distinctIdCount) },
        { QStringLiteral("lookupRuns"), findings.lookupRuns },
        { QStringLiteral("numericIds"), static_cast<qint64>(findings.numericIdCount) },
        { QStringLiteral("queryPlan"), QJsonArray::fromStringList(findings.queryPlan) },
        { QStringLiteral("indexed"),
          findings.IndexKnown() ? QJsonValue(findings.indexed) : QJsonValue() },
        { QStringLiteral("usable"), findings.Usable() },
        { QStringLiteral("healthy"), findings.Healthy() },
        { QStringLiteral("problems"), problems },
        { QStringLiteral("notes"), QJsonArray::fromStringList(findings.notes) },
        { QStringLiteral("verdict"), findings.Verdict() },
    };
    // The error keys and the suggested index appear only when they hold text, so a missing key
    // means there was none to report.
    if (!findings.databaseError.isEmpty()) {
        json.insert(QStringLiteral("databaseError"), findings.databaseError);
    }
    if (!findings.lookupError.isEmpty()) {
        json.insert(QStringLiteral("lookupError"), findings.lookupError);
    }
    if (!findings.suggestedIndex.isEmpty()) {
        json.insert(QStringLiteral("suggestedIndex"), findings.suggestedIndex);
    }
    // The object gets either the time stamp or "timestampError", so the initial -1 is not passed
    // off as a time stamp when reading it failed.
    if (findings.timeStampError.isEmpty()) {
        InsertTimeStamp(json, findings.timeStamp);
    } else {
        json.insert(QStringLiteral("timestampError"), findings.timeStampError);
    }
    return json;
}

QString FindingsText(const Environment& environment, const LibraryFindings& findings)
{
    Fields fields = EnvironmentFields(environment);
    fields.append({ QStringLiteral("database path"), findings.databasePath });
    fields.append({ QStringLiteral("database exists"), YesNo(findings.databaseExists) });
    fields.append({ QStringLiteral("time stamp path"), findings.timeStampPath });
    fields.append({ QStringLiteral("time stamp exists"), YesNo(findings.timeStampExists) });
    if (!findings.journalMode.isEmpty()) {
        fields.append({ QStringLiteral("journal mode"), findings.journalMode });
    }
    // Printed only when there is one; unlike the JSON, the text has no line that says "no".
    if (findings.hotJournal) {
        fields.append({ QStringLiteral("hot journal"), YesNo(true) });
    }
    if (!findings.readThrough.isEmpty()) {
        fields.append({ QStringLiteral("read through"), findings.readThrough });
    }
    // Meant for a path that exists but is, for example, a folder or a FIFO. A missing file is
    // already told by "database exists".
    if (findings.databaseExists && !findings.databaseIsRegularFile) {
        fields.append({ QStringLiteral("regular file"), YesNo(false) });
    }
    // The same condition decides in CheckLibrary whether the database is opened at all. Without
    // it, a "no" here would report a failure of something that was not tried.
    if (findings.databaseIsRegularFile && environment.driverAvailable) {
        fields.append({ QStringLiteral("database opens"), YesNo(findings.databaseOpens) });
    }
    if (!findings.databaseError.isEmpty()) {
        fields.append({ QStringLiteral("database error"), findings.databaseError });
    }
    // Integrity and the table can be known only from a database that opened, and the columns,
    // counts and plan below only from a table that exists.
    if (findings.databaseOpens) {
        fields.append({ QStringLiteral("integrity"), findings.integrity });
        fields.append({ QStringLiteral("table ") + qorv::LocalLibraryLayout::ComponentTable(),
                        YesNo(findings.tableExists) });
    }
    if (findings.tableExists) {
        for (const auto& column : findings.columns) {
            fields.append({ QStringLiteral("column ") + column.name, YesNo(column.exists) });
        }
        fields.append({ QStringLiteral("rows"), QString::number(findings.rowCount) });
        fields.append(
            { QStringLiteral("distinct ids"), QString::number(findings.distinctIdCount) });
        // The error follows on the same line, as "fails: " and SQLite's text, because the text
        // form has no separate field for it.
        fields.append({ QStringLiteral("lookup query"),
                        findings.lookupRuns ? QStringLiteral("runs")
                                            : QStringLiteral("fails: ") + findings.lookupError });
        // Skips both 0 and the -1 of a count not taken. With 3 such rows and the numeric id 7, the
        // line reads "3 (a lookup of 7 finds it)" or "3 (a lookup of 7 does not find it)".
        if (findings.numericIdCount > 0) {
            fields.append({ QStringLiteral("numeric ids"),
                            QStringLiteral("%1 (a lookup of %2 %3 it)")
                                .arg(QString::number(findings.numericIdCount), findings.numericId,
                                     findings.numericIdFound ? QStringLiteral("finds")
                                                             : QStringLiteral("does not find")) });
        }
        // A plan of several steps gives several lines with the same label, in the plan's order.
        for (const QString& step : findings.queryPlan) {
            fields.append({ QStringLiteral("query plan"), step });
        }
        // Without a plan, indexed is still at its default of false, and a plain "no" would claim a
        // missing index that nobody saw.
        fields.append({ QStringLiteral("indexed"),
                        findings.IndexKnown() ? YesNo(findings.indexed)
                                              : QStringLiteral("not found out: SQLite gave no "
                                                               "query plan") });
    }
    // This line is printed in every case and holds either the number or the reason why there is
    // none.
    fields.append({ QStringLiteral("time stamp"),
                    findings.timeStampError.isEmpty() ? QString::number(findings.timeStamp)
                                                      : findings.timeStampError });
    fields.append({ QStringLiteral("usable"), YesNo(findings.Usable()) });
    // Each fix comes directly after its problem, since the shared labels leave only the order to
    // show which belong together.
    for (const Problem& problem : findings.problems) {
        fields.append({ QStringLiteral("problem"), problem.what });
        fields.append({ QStringLiteral("fix"), problem.fix });
    }
    for (const QString& note : findings.notes) {
        fields.append({ QStringLiteral("note"), note });
    }
    // The verdict comes last, where it stays in sight at the end of a long listing.
    fields.append({ QStringLiteral("verdict"), findings.Verdict() });
    return AlignedFields(fields);
}

} // namespace zemvo::localdb
