/*
 * Checks whether an account file's length is a header plus whole records, and reads one record's
 * name field, minutes and amount from its bytes.
 */
#include "core/values/charge_records.h"

bool IsWholeAccount(qint64 length)
{
    return length >= kClientHeaderBytes && (length - kClientHeaderBytes) % kRecordBytes == 0;
}

StoredRecord StoredRecordAt(QByteArrayView bytes, qsizetype at)
{
    const char* record = bytes.data() + at;
    return StoredRecord{at, QByteArrayView(record, kRecordNameBytes),
                        LoadMoney(record + kRecordNameBytes), LoadMoney(record + kRecordAmountAt)};
}
