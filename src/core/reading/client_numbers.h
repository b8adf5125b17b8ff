#pragma once
// Client names as the ledger (core/reading/ledger.h) keeps them: each name
// once, by a number, so that a line of a year's history holds four bytes for
// its client and no copy of the name. A number stands for the same name for
// as long as the process runs, whichever ledger gave it; names are never
// dropped (a process reads the names of one data set's clients).

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

// The number of no client.
inline constexpr quint32 kNoClient = 0;

// The number of `name` (as the program shows it, in UTF-8), given it the
// first time it is asked for; kNoClient for an empty name.
quint32 ClientNumber(QByteArrayView name);
// kNoClient where `name` was never given a number.
quint32 KnownClientNumber(QByteArrayView name);
// The name a number stands for; empty for kNoClient.
const QByteArray& ClientName(quint32 number);
