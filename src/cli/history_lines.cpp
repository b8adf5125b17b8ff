#include "cli/history_lines.h"

#include "core/values/ansi_text.h"

void VisitHistory(const ViewedHistory& history,
                  const std::function<void(const HistoryEntry&)>& sound,
                  const std::function<void(int line)>& damaged)
{
    for (const ViewedHistoryMonth& month : history.months) {
        if (month.kind == DataEntry::Kind::File)
            ScanHistory(month.bytes, sound, damaged);
        else
            damaged(0);
    }
}

NameMatch::NameMatch(const QString& name) : name_(name)
{
    for (const QChar ch : name)
        ascii_ = ascii_ && ch.unicode() < 0x80;
    if (ascii_)
        latin_ = name.toLatin1();
}

bool NameMatch::operator()(QByteArrayView field, bool ascii) const
{
    // ASCII reads as itself; other bytes may read as ASCII too (a leading
    // byte order mark is dropped).
    if (ascii || IsAscii(field))
        return ascii_ && field == latin_;
    return QString::fromUtf8(field) == name_;
}
