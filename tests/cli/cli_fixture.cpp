/*
 * Builds what the command-line tests run on. CliSession::Environment points HOME and the XDG data
 * and runtime variables at the session's temporary directories, and RunCli starts the program from
 * FENDREL_PROGRAM_DIR in that environment, collecting its exit code, output and error.
 * WriteCliFixture lays down a sound data folder that StopPosting and PutInPlace then damage in set
 * ways, so they must be called after it: both read or move what it wrote. ParseCsv reads the
 * program's CSV back strictly, refusing anything but CR LF records and doubled quotes.
 */
#include "cli/cli_fixture.h"

#include "core/disk/open_data_set.h"
#include "core/journal/journal_format.h"
#include "core/values/layouts.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>

QProcessEnvironment CliSession::Environment() const
{
    // The whole environment is copied and only three variables replaced, so the program still
    // finds PATH and the rest, while anything it looks up under home or the XDG folders lands in
    // the session's temporary directories.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    return environment;
}

QString CliSession::DefaultDataFolder() const
{
    // The program's default folder under the session's data home; tests that omit --data write the
    // fixture here.
    return dataHome.path() + QStringLiteral("/Tarvo Software/Quillet/");
}

CliRun RunCli(const CliSession& session, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(session.Environment());
    process.start(qEnvironmentVariable("FENDREL_PROGRAM_DIR") + QStringLiteral("/fendrel-cli"),
                  arguments);
    CliRun run;
    // After 60 seconds, or on a crash, the run keeps exitCode -1 and empty output, so any
    // exit-code comparison fails instead of reading partial output.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    // Standard output stays bytes so tests can compare exact CSV and JSON; standard error is
    // decoded for text matching.
    run.output = process.readAllStandardOutput();
    run.error = QString::fromUtf8(process.readAllStandardError());
    return run;
}

void WriteCliFixture(const QString& folder)
{
    // mkpath on Clients/.archive makes Clients along the way.
    for (const char* made : {"Clients/.archive", "Staff", ".history"})
        QDir().mkpath(folder + made);
    // Acme's header 95.00 equals its records, 75.00 + 20.00.
    WriteFileBytes(folder + "Clients/Acme.dat", MoneyBytes(9500) + ChargeRecordBytes("Design", 60, 7500)
                                                + ChargeRecordBytes("Admin", 20, 2000));
    WriteFileBytes(folder + "Clients/Beta.dat", MoneyBytes(0));
    WriteFileBytes(folder + QStringLiteral("Clients/Müller, Söhne.dat"),
               MoneyBytes(1250) + ChargeRecordBytes("Admin", 12, 1250));
    WriteFileBytes(folder + "Staff/Design.dat", MoneyBytes(7500));
    WriteFileBytes(folder + "Staff/Admin.dat", MoneyBytes(6000));
    // 107.50 = 95.00 + 0.00 + 12.50; the archived account's 30.00 is not part of the total.
    WriteFileBytes(folder + "Tot.dat", MoneyBytes(10750));
    WriteFileBytes(folder + "Clients/.archive/" + kArchivedEntry + ".dat",
               MoneyBytes(3000) + ChargeRecordBytes("Design", 24, 3000));
    WriteFileBytes(folder + ".history/2026-11.csv", kHistoryHeaderLine + kNovemberHistory);
    WriteFileBytes(folder + ".history/2026-12.csv", kHistoryHeaderLine + kDecemberHistory);
}

void StopPosting(const QString& folder, bool committed)
{
    const QByteArray acme = FileBytes(folder + "Clients/Acme.dat");
    const QString month = folder + ".history/2026-12.csv";
    const QByteArray history = FileBytes(month);
    const QByteArray posted = "2026-12-04T10:00:00+01:00,post,Acme,Design,60,75.00,170.00,182.50\r\n";
    // Entries are taken before anything is written: Acme's and the month's first 8 bytes and
    // lengths, Tot.dat whole, and the new history line to go at the month's old end.
    JournalEntry head{JournalEntry::Kind::Head, "Clients/Acme.dat", acme.left(8), acme.size()};
    JournalEntry total{JournalEntry::Kind::Whole, "Tot.dat", FileBytes(folder + "Tot.dat"), 0};
    JournalEntry line{JournalEntry::Kind::Head, ".history/2026-12.csv", history.left(8), history.size()};
    JournalEntry record{JournalEntry::Kind::Record, ".history/2026-12.csv", posted, history.size()};
    OpenDataSet tree(folder);
    WriteJournalFile(tree, {head, total, line, record});
    // Acme then gets header 170.00 = 95.00 + 75.00 and the new Design record.
    WriteFileBytes(folder + "Clients/Acme.dat",
               MoneyBytes(17000) + acme.mid(8) + ChargeRecordBytes("Design", 60, 7500));
    // committed also writes Tot.dat 182.50 = 107.50 + 75.00 and then the history line, as a
    // finished posting would, but leaves the journal in place.
    if (committed) {
        WriteFileBytes(folder + "Tot.dat", MoneyBytes(18250));
        WriteFileBytes(month, history + posted);
    }
}

void PutInPlace(const QString& folder, const QString& relative, Stand stand)
{
    const QByteArray path = QFile::encodeName(folder + relative);
    const QByteArray aside = path + ".aside";
    // The original is renamed first so the path is free; `failed || ...` skips making the new
    // entry once the rename failed, so a failure at either step reaches qFatal.
    int failed = ::rename(path.constData(), aside.constData());
    switch (stand) {
    case Stand::Pipe: failed = failed || ::mkfifo(path.constData(), 0600); break;
    case Stand::Link: failed = failed || ::symlink(aside.constData(), path.constData()); break;
    case Stand::Folder: failed = failed || ::mkdir(path.constData(), 0700); break;
    case Stand::File: WriteFileBytes(folder + relative, "x"); break;
    }
    // qFatal stops the whole test program, not just the row.
    if (failed)
        qFatal("cannot put something else in place of %s", path.constData());
}

std::vector<QStringList> ParseCsv(const QByteArray& bytes, bool* ok)
{
    // Scans the decoded text one character at a time: field collects the current field, record the
    // current record, quoted says the scanner is inside quotes and wasQuoted that the current
    // field began with one. For example `a,"b""c"` followed by CR LF gives one record {"a",
    // "b\"c"}.
    const QString text = QString::fromUtf8(bytes);
    std::vector<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false, wasQuoted = false;
    *ok = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Inside quotes every character is kept, CR and LF included; a doubled quote gives one
        // quote and a single quote closes the field.
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text.at(i + 1) == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            // A quote may only open a field that is still empty and has not been quoted yet.
            if (!field.isEmpty() || wasQuoted)
                return {};
            quoted = wasQuoted = true;
        } else if (c == ',') {
            record << field;
            field.clear();
            wasQuoted = false;
        } else if (c == '\r') {
            // CR ends a record only with LF right after it.
            if (i + 1 >= text.size() || text.at(i + 1) != '\n')
                return {};
            record << field;
            records.push_back(record);
            record.clear();
            field.clear();
            wasQuoted = false;
            ++i;
        } else if (c == '\n') {
            return {}; // a bare line feed breaks the format
        } else {
            // After a closing quote only a comma or CR LF may follow.
            if (wasQuoted)
                return {};
            field += c;
        }
    }
    // Any unfinished field or record fails; empty input gives ok with no records.
    if (quoted || !field.isEmpty() || !record.isEmpty())
        return {}; // the last record must end in CR LF
    *ok = true;
    return records;
}
