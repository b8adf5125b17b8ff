/*
 * Builds the bytes of charge records and account files, writes rate and account files into an
 * office's Staff/ and Clients/ folders, and reports through inotify which names appeared in
 * watched folders. Record and Account work together: an account is a money header followed by
 * records appended as they are. MakeBusyOffice uses both to fill many clients whose records charge
 * against "Staff 0" to "Staff 4". WriteBusyRates writes those five rates in one of two versions,
 * so alternating calls change every rate. A CreationWatch must exist before the files it should
 * see are made, and each Created call drains the events queued so far.
 */
#include "recalc_fixture.h"

#include "core/disk/data_file.h"
#include "core/values/data_name.h"
#include "core/values/layouts.h"

#include <QFile>

#include <sys/inotify.h>
#include <unistd.h>

QByteArray Record(const QByteArray& name, qint64 minutes, qint64 amountCents)
{
    // leftJustified with truncate set pads the name with spaces to kRecordNameBytes and cuts a
    // longer one, so every record has the same fixed width.
    return name.leftJustified(kRecordNameBytes, ' ', true) + EncodeMoney(Money::FromWhole(minutes))
         + EncodeMoney(Cents(amountCents));
}

QByteArray Account(qint64 headerCents, const QList<QByteArray>& records)
{
    QByteArray bytes = EncodeMoney(Cents(headerCents));
    for (const QByteArray& record : records)
        bytes += record;
    return bytes;
}

CreationWatch::CreationWatch(const QStringList& folders)
{
    // Non-blocking, so once the queue is empty the read in Created fails at once and ends its
    // loop. If this call fails, fd_ stays negative and Watching reports false.
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // watches_ keeps the folders' order, so a descriptor's index in it is the folder's index used
    // as the prefix in Created.
    for (const QString& folder : folders)
        watches_.append(::inotify_add_watch(fd_, QFile::encodeName(folder).constData(),
                                            IN_CREATE | IN_MOVED_TO));
}

CreationWatch::~CreationWatch()
{
    if (fd_ >= 0)
        ::close(fd_);
}

QStringList CreationWatch::Created()
{
    QStringList names;
    // Aligned for inotify_event, so casting the start of each event in the buffer to the header
    // type is aligned.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            names.append(QStringLiteral("%1:%2")
                             .arg(watches_.indexOf(event->wd))
                             .arg(QFile::decodeName(event->len ? event->name : "")));
            // Each event is its fixed header followed by len bytes of name, so the next event
            // starts that far on.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return names;
}

void Office::Rate(const QString& name, const QByteArray& bytes) const
{
    QFile file(staff() + name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

void Office::Client(const QString& fileName, const QByteArray& bytes) const
{
    QFile file(clients() + fileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

QByteArray Office::ClientBytes(const QString& fileName) const
{
    QFile file(clients() + fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteBusyRates(const Office& office, int version)
{
    // Rate r of a version is 4000 + 500 r + 1500 version cents, so Staff 2 is 5000 cents in
    // version 0 and 6500 in version 1.
    for (int r = 0; r < 5; ++r)
        ReplaceDataFile(office.staff() + QStringLiteral("Staff %1.dat").arg(r),
                        Cents(4000 + r * 500 + version * 1500));
}

void MakeBusyOffice(const Office& office, int count, int records)
{
    for (int c = 0; c < count; ++c) {
        QList<QByteArray> list;
        // Record k of client c charges "Staff (c+k) mod 5" for 10 + (c·7 + k·13) mod 500 minutes,
        // between 10 and 509; for c=1, k=2 that is Staff 3 for 43 minutes. Each record carries 100
        // cents, and the header 100 × records matches their sum.
        for (int k = 0; k < records; ++k)
            list.append(Record(QStringLiteral("Staff %1").arg((c + k) % 5).toLatin1(),
                               10 + (c * 7 + k * 13) % 500, 100));
        // Numbers padded to four digits, so client 2 is "Client 0002.dat" and the names sort in
        // number order.
        office.Client(QStringLiteral("Client %1.dat").arg(c, 4, 10, QLatin1Char('0')),
                      Account(100 * records, list));
    }
}
