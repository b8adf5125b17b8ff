#include "cli/cli_fixture.h"

#include "core/journal/journal_format.h"
#include "core/values/layouts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QMap>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>

QProcessEnvironment CliSession::Environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    return environment;
}

QString CliSession::DefaultDataFolder() const
{
    return dataHome.path() + QStringLiteral("/Tarvo Software/Quillet/");
}

CliRun RunCli(const CliSession& session, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(session.Environment());
    process.start(qEnvironmentVariable("FENDREL_PROGRAM_DIR") + QStringLiteral("/fendrel-cli"),
                  arguments);
    CliRun run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.output = process.readAllStandardOutput();
    run.error = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QByteArray AmountBytes(qint64 cents)
{
    return EncodeMoney(Money::FromUnits(cents * 100));
}

QByteArray ChargeRecordBytes(const QString& staff, qint64 minutes, qint64 cents)
{
    return *EncodeChargeRecord({staff, Money::FromWhole(minutes), Money::FromUnits(cents * 100)});
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteCliFixture(const QString& folder)
{
    WriteBytes(folder + "Clients/Acme.dat", AmountBytes(9500) + ChargeRecordBytes("Design", 60, 7500)
                                                + ChargeRecordBytes("Admin", 20, 2000));
    WriteBytes(folder + "Clients/Beta.dat", AmountBytes(0));
    WriteBytes(folder + QStringLiteral("Clients/Müller, Söhne.dat"),
               AmountBytes(1250) + ChargeRecordBytes("Admin", 12, 1250));
    WriteBytes(folder + "Staff/Design.dat", AmountBytes(7500));
    WriteBytes(folder + "Staff/Admin.dat", AmountBytes(6000));
    WriteBytes(folder + "Tot.dat", AmountBytes(10750));
    WriteBytes(folder + "Clients/.archive/" + kArchivedEntry + ".dat",
               AmountBytes(3000) + ChargeRecordBytes("Design", 24, 3000));
    WriteBytes(folder + ".history/2026-11.csv", kHistoryHeaderLine + kNovemberHistory);
    WriteBytes(folder + ".history/2026-12.csv", kHistoryHeaderLine + kDecemberHistory);
}

void StopPosting(const QString& folder, bool committed)
{
    const QByteArray acme = ReadBytes(folder + "Clients/Acme.dat");
    const QString month = folder + ".history/2026-12.csv";
    const QByteArray history = ReadBytes(month);
    const QByteArray posted = "2026-12-04T10:00:00+01:00,post,Acme,Design,60,75.00,170.00,182.50\r\n";
    JournalEntry head{JournalEntry::Kind::Head, "Clients/Acme.dat", acme.left(8), acme.size()};
    JournalEntry total{JournalEntry::Kind::Whole, "Tot.dat", ReadBytes(folder + "Tot.dat"), 0};
    JournalEntry line{JournalEntry::Kind::Head, ".history/2026-12.csv", history.left(8), history.size()};
    JournalEntry record{JournalEntry::Kind::Record, ".history/2026-12.csv", posted, history.size()};
    WriteJournalFile(folder, {head, total, line, record});
    WriteBytes(folder + "Clients/Acme.dat",
               AmountBytes(17000) + acme.mid(8) + ChargeRecordBytes("Design", 60, 7500));
    if (committed) {
        WriteBytes(folder + "Tot.dat", AmountBytes(18250));
        WriteBytes(month, history + posted);
    }
}

void PutInPlace(const QString& folder, const QString& relative, Stand stand)
{
    const QByteArray path = QFile::encodeName(folder + relative);
    const QByteArray aside = path + ".aside";
    int failed = ::rename(path.constData(), aside.constData());
    switch (stand) {
    case Stand::Pipe: failed = failed || ::mkfifo(path.constData(), 0600); break;
    case Stand::Link: failed = failed || ::symlink(aside.constData(), path.constData()); break;
    case Stand::Folder: failed = failed || ::mkdir(path.constData(), 0700); break;
    case Stand::File: WriteBytes(folder + relative, "x"); break;
    }
    if (failed)
        qFatal("cannot put something else in place of %s", path.constData());
}

QMap<QString, QByteArray> FolderContents(const QString& folder)
{
    QMap<QString, QByteArray> contents;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        contents.insert(path, info.isSymLink() ? info.symLinkTarget().toUtf8()
                              : info.isDir()   ? QByteArray("<folder>")
                              : info.isFile()  ? ReadBytes(path)
                                               : QByteArray("<other>"));
    }
    return contents;
}

std::vector<QStringList> ParseCsv(const QByteArray& bytes, bool* ok)
{
    const QString text = QString::fromUtf8(bytes);
    std::vector<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false, wasQuoted = false;
    *ok = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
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
            if (!field.isEmpty() || wasQuoted)
                return {};
            quoted = wasQuoted = true;
        } else if (c == ',') {
            record << field;
            field.clear();
            wasQuoted = false;
        } else if (c == '\r') {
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
            if (wasQuoted)
                return {};
            field += c;
        }
    }
    if (quoted || !field.isEmpty() || !record.isEmpty())
        return {}; // the last record must end in CR LF
    *ok = true;
    return records;
}
