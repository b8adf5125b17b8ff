/*
 * Turns the checker's findings into printed output. The text form writes one line per finding and
 * ends with a count line from Summary. CSV and JSON build a three-column table and hand it to
 * FormatTable.
 */
#include "cli/check_command.h"

namespace {

QString KindOf(const DataProblem& finding)
{
    return finding.weight == DataProblem::Weight::Notice ? QStringLiteral("notice")
                                                         : QStringLiteral("damage");
}

QString Summary(const std::vector<DataProblem>& findings)
{
    const qsizetype notices = NoticeCount(findings);
    // Damage is everything that is not a notice: three findings with one notice among them give "2
    // problem(s) found; 1 notice(s)."
    const qsizetype damage = qsizetype(findings.size()) - notices;
    if (damage == 0)
        return notices == 0 ? QStringLiteral("The data folder is sound.\n")
                            : QStringLiteral("The data folder is sound; %1 notice(s).\n").arg(notices);
    return notices == 0 ? QStringLiteral("%1 problem(s) found.\n").arg(damage)
                        : QStringLiteral("%1 problem(s) found; %2 notice(s).\n").arg(damage).arg(notices);
}

} // namespace

QByteArray FormatProblems(const std::vector<DataProblem>& problems, const QString& dataFolder,
                          OutputFormat format)
{
    if (format == OutputFormat::Text) {
        QString text;
        for (const DataProblem& problem : problems) {
            const QString mark = problem.weight == DataProblem::Weight::Notice
                ? QStringLiteral("Notice: ")
                : QString();
            // The folder and the finding's file are joined with no separator added, so the path is
            // whole only when dataFolder is empty or ends in '/', as ParseCommandLine makes it for
            // --data.
            text += dataFolder + problem.file + QStringLiteral(": ") + mark + problem.reason
                  + QLatin1Char('\n');
        }
        return (text + Summary(problems)).toUtf8();
    }
    Table table;
    table.rowsKey = QStringLiteral("problems");
    table.columns = {{QStringLiteral("file"), QStringLiteral("File")},
                     {QStringLiteral("problem"), QStringLiteral("Problem")},
                     {QStringLiteral("kind"), QStringLiteral("Kind")}};
    for (const DataProblem& problem : problems)
        table.rows.push_back({dataFolder + problem.file, problem.reason, KindOf(problem)});
    return FormatTable(table, format);
}
