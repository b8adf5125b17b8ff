#pragma once
// Walking the charge records of an account file (core/values/layouts.h) from
// its bytes: every reader of the records goes through here, so that they all
// take the same records and treat a cut one alike: the whole records before it
// are walked, the cut one never is, and the walk says the file is not whole.

#include "core/values/layouts.h"
#include "core/values/money.h"

#include <QByteArrayView>

// One whole charge record as it stands in the bytes walked.
struct StoredRecord {
    qsizetype at;            // its first byte's offset in the bytes walked
    QByteArrayView nameField; // all 50 bytes, padding included, Windows-1252
    Money minutes;
    Money amount;
};

// Where, within a record, its amount field starts.
inline constexpr int kRecordAmountAt = kRecordNameBytes + kMoneyBytes;

// Whether an account file of `length` bytes is a header and whole records; a
// file shorter than a header is not.
bool IsWholeAccount(qint64 length);

// The record whose first byte is at `at`; the caller gives a whole record.
StoredRecord StoredRecordAt(QByteArrayView bytes, qsizetype at);

// Calls `visit(const StoredRecord&)` for each whole record from `from` on, in
// order; returns how many there were.
template <class Visit>
qsizetype ForEachRecordFrom(QByteArrayView bytes, qsizetype from, Visit&& visit)
{
    qsizetype count = 0;
    for (qsizetype at = from; bytes.size() - at >= kRecordBytes; at += kRecordBytes, ++count)
        visit(StoredRecordAt(bytes, at));
    return count;
}

// The records of an account file, `account` holding its bytes from the start
// (`at` counts from there). Returns IsWholeAccount of its size: false when a
// record is cut or the header is.
template <class Visit>
bool ForEachChargeRecord(QByteArrayView account, Visit&& visit)
{
    ForEachRecordFrom(account, kClientHeaderBytes, visit);
    return IsWholeAccount(account.size());
}
