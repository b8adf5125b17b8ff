/*
 * Turns the hours and minutes texts of one entry into its total minutes for both import readers:
 * it first checks that each text is whole digits, then takes the total from EntryMinutes. When
 * EntryMinutes refuses the pair, it asks again with the hours alone to choose which field the
 * fault names.
 */
#include "cli/import_entries.h"

#include "core/actions/posting.h"

#include <tuple>

namespace {

// Empty text is not digits, so minutes must always be given. Only hours get leave to be empty,
// through `may` in the loop below.
bool AllDigits(const QString& text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !text.isEmpty();
}

} // namespace

std::optional<std::int64_t> ImportMinutes(const QString& hours, const QString& minutes,
                                          ImportFault* fault)
{
    const QString hoursText = hours.trimmed();
    const QString minutesText = minutes.trimmed();
    // Hours are checked before minutes, so when both are bad only the hours cell is named.
    for (const auto& [text, field, may] : {std::tuple{&hoursText, "hours", true},
                                           std::tuple{&minutesText, "minutes", false}}) {
        if ((may && text->isEmpty()) || AllDigits(*text))
            continue;
        *fault = ImportFault{0, QLatin1String(field),
                             QStringLiteral("\"%1\" is not a whole number of %2").arg(*text, QLatin1String(field))};
        return std::nullopt;
    }
    // The bounds are the window's own: what its boxes take.
    if (const std::optional<std::int64_t> total = EntryMinutes(hoursText, minutesText))
        return total;
    // When the hours alone are refused, the fault is on hours, else on minutes; for "10000" hours
    // and "5" minutes it names the hours.
    const bool hoursOut = !EntryMinutes(hoursText, QString());
    *fault = ImportFault{0, hoursOut ? QStringLiteral("hours") : QStringLiteral("minutes"),
                         QStringLiteral("%1 is out of range: at most 9999")
                             .arg(hoursOut ? hoursText : minutesText)};
    return std::nullopt;
}
