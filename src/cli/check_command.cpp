#include "cli/check_command.h"

QByteArray FormatProblems(const std::vector<DataProblem>& problems, const QString& dataFolder,
                          OutputFormat format)
{
    if (format == OutputFormat::Text) {
        QString text;
        for (const DataProblem& problem : problems)
            text += dataFolder + problem.file + QStringLiteral(": ") + problem.reason
                  + QLatin1Char('\n');
        text += problems.empty() ? QStringLiteral("The data folder is sound.\n")
                                 : QStringLiteral("%1 problem(s) found.\n").arg(problems.size());
        return text.toUtf8();
    }
    Table table;
    table.rowsKey = QStringLiteral("problems");
    table.columns = {{QStringLiteral("file"), QStringLiteral("File")},
                     {QStringLiteral("problem"), QStringLiteral("Problem")}};
    for (const DataProblem& problem : problems)
        table.rows.push_back({dataFolder + problem.file, problem.reason});
    return FormatTable(table, format);
}
