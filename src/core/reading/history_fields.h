#pragma once
// The fields of a history line whose form is checked byte by byte: the
// moment, the amounts and the minutes, each read in one pass without a
// parser, as a month of lines is read many thousand times over.

#include "core/values/money.h"

#include <QByteArrayView>
#include <QtGlobal>
#include <cstdint>

// The lines of a month share a few dates: each is read once.
struct DateCache {
    char text[10] = {};
    bool filled = false;
    bool valid = false;
    qint64 julianDay = 0;
};

// "2026-12-17T10:45:12+01:00", exactly as the history writes a moment: a date
// QDate takes (no year 0), a time of the day, an offset of at most 23:59.
// Sets the local date as a Julian day and the moment in seconds since 1970
// UTC; false, setting nothing, for any other text.
bool ReadHistoryTime(QByteArrayView text, DateCache* cache, qint64* julianDay, qint64* utcSeconds);

// An amount in the file's form whose value Money holds: an optional '-', at
// most fifteen places before the point (so that the count of cents cannot
// wrap), two after it, and no more cents than Money holds.
bool ReadHistoryAmount(QByteArrayView text, Money* value);

// Whole minutes: an optional '-' and at most 18 digits.
bool ReadHistoryMinutes(QByteArrayView text, std::int64_t* value);
