#pragma once
// Account files, an office on disk and a watch over its folders for the
// recalculation tests.

#include "core/values/money.h"
#include "support/file_layouts.h"
#include "support/test_files.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// One 66-byte charge record; the name as Windows-1252 bytes, so that a test
// can hold any bytes a file could.
QByteArray Record(const QByteArray& name, qint64 minutes, qint64 amountCents);
// An account file: the header, then the records.
QByteArray Account(qint64 headerCents, const QList<QByteArray>& records = {});

// The names of the files created in the watched folders while it lives, seen
// through inotify, so that a file made and removed again is seen too.
class CreationWatch {
public:
    explicit CreationWatch(const QStringList& folders);
    ~CreationWatch();
    CreationWatch(const CreationWatch&) = delete;
    CreationWatch& operator=(const CreationWatch&) = delete;
    bool Watching() const { return fd_ >= 0; }
    // Names created so far, prefixed with the folder's index ("0:Tot.dat").
    QStringList Created();

private:
    int fd_ = -1;
    QList<int> watches_;
};

// An office on disk: rate files and account files of a data folder with its
// Clients/ and Staff/ folders, and the sum of the account headers.
struct Office {
    QString data; // ends in '/'
    QString clients() const { return data + QStringLiteral("Clients/"); }
    QString staff() const { return data + QStringLiteral("Staff/"); }
    void Rate(const QString& name, const QByteArray& bytes) const;
    void Client(const QString& fileName, const QByteArray& bytes) const;
    QByteArray ClientBytes(const QString& fileName) const;
};

// `count` clients of `records` records each over the rates "Staff 0".."Staff 4".
void MakeBusyOffice(const Office& office, int count, int records);
// The rates of MakeBusyOffice, all of one version (0 or 1).
void WriteBusyRates(const Office& office, int version);
