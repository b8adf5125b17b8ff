/*
 * Turns a RefusalKind into the sentence the user sees, each worded once here. The constructor
 * works the sentence out at once and keeps it with the kind, and NameFirst makes a copy with the
 * name put in front. The sentences of the kinds that name a subject fill it into %1, and the
 * others ignore the subject.
 */
#include "core/values/refusal.h"

namespace {

// None breaks out of the switch and reaches the empty string at the end, which is how sentence()
// comes to be empty only when nothing was refused; a value outside the enum ends there too.
QString SentenceOf(RefusalKind kind, const QString& subject)
{
    switch (kind) {
    case RefusalKind::None:
        break;
    case RefusalKind::EmptyName:
        return QStringLiteral("Please enter a name.");
    case RefusalKind::NameHasControl:
        return QStringLiteral("The name cannot hold a line break, a tab or another control "
                              "character.");
    case RefusalKind::NameHasReserved:
        return QStringLiteral("The name cannot hold any of the characters \\ / : * ? \" < > | .");
    case RefusalKind::NameBeginsWithPoint:
        return QStringLiteral("The name cannot begin with a point.");
    case RefusalKind::NameEndsInBlank:
        return QStringLiteral("The name cannot end in a blank.");
    case RefusalKind::NameTooLong:
        return QStringLiteral("The name is too long for a file name.");
    case RefusalKind::NameNotAnsi:
        return QStringLiteral("The name holds a character that the data files cannot hold.");
    case RefusalKind::DuplicateName:
        return QStringLiteral("Duplicate Name! - Use select button to edit existing entry.");
    case RefusalKind::NoRate:
        return QStringLiteral(" Please enter the charge rate. ");
    case RefusalKind::ZeroRate:
        return QStringLiteral("Charge rate is zero or contains characters other than numbers!.");
    case RefusalKind::RateTooLarge:
        return QStringLiteral(" The charge rate is too large. ");
    case RefusalKind::NoClientChosen:
        return QStringLiteral(" Please select a Client. ");
    case RefusalKind::NoStaffChosen:
        return QStringLiteral(" Please select a Dept. or Staff Member. ");
    case RefusalKind::NoAccountFile:
        // The \r\n\r\n puts a blank line between what was wrong and the note that nothing was
        // posted.
        return QStringLiteral("The account file of the client \"%1\" is missing or damaged.\r\n\r\n"
                              "Nothing was posted.")
            .arg(subject);
    case RefusalKind::DamagedAccountFile:
        // The lengths named, 8 and 66, are kClientHeaderBytes and kRecordBytes of layouts.h, so a
        // change of layout has to be worded here as well.
        return QStringLiteral("The account file \"%1\" is damaged: its length is not 8 bytes plus "
                              "whole charge records of 66 bytes.\r\n\r\nNothing was posted.")
            .arg(subject);
    case RefusalKind::ShortRateFile:
        return QStringLiteral("The rate file \"%1\" is damaged: it is shorter than 8 bytes, so its "
                              "rate cannot be read.\r\n\r\nNothing was posted.")
            .arg(subject);
    case RefusalKind::NoRateFile:
        return QStringLiteral("There is no charge rate of \"%1\".\r\n\r\nNothing was posted.")
            .arg(subject);
    case RefusalKind::StaffNameUnfit:
        return QStringLiteral("The name \"%1\" cannot be written into a charge record: it is longer "
                              "than 50 characters or holds a character that the data files cannot "
                              "hold.\r\n\r\nNothing was posted.")
            .arg(subject);
    case RefusalKind::ChargeTooLarge:
        return QStringLiteral("The charge is too large to be posted.\r\n\r\nNothing was posted.");
    case RefusalKind::TooManyCharges:
        return QStringLiteral("From here on the entries are too many to be posted in one step: "
                              "import them in smaller files.\r\n\r\nNothing was posted.");
    case RefusalKind::NoArchivedAccount:
        // The restore sentences name the archive entry or the client and, unlike the posting ones,
        // carry no "Nothing was posted."
        return QStringLiteral("There is no archived account \"%1\".").arg(subject);
    case RefusalKind::ArchiveNamesNoClient:
        return QStringLiteral("The entry \"%1\" names no client: give one with --as.").arg(subject);
    case RefusalKind::ClientExists:
        return QStringLiteral("A client \"%1\" exists already: bring the account back under "
                              "another name with --as.")
            .arg(subject);
    case RefusalKind::DamagedArchivedAccount:
        return QStringLiteral("The archived account \"%1\" is damaged: its length is not 8 bytes "
                              "plus whole charge records of 66 bytes.")
            .arg(subject);
    case RefusalKind::TotalTooLarge:
        return QStringLiteral("The total outstanding would be too large.");
    }
    return QString();
}

} // namespace

// The sentence is worked out once, here; a default-built Refusal keeps kind None and an empty
// sentence, just as SentenceOf gives for None.
Refusal::Refusal(RefusalKind kind, const QString& subject)
    : kind_(kind), sentence_(SentenceOf(kind, subject))
{
}

// Copies the refusal and rewrites only the copy's sentence: name Bob with EmptyName gives "Bob":
// Please enter a name. The kind stays the same, so callers that test kind() see no difference.
Refusal Refusal::NameFirst(const QString& name) const
{
    Refusal named = *this;
    named.sentence_ = QStringLiteral("\"%1\": %2").arg(name, sentence_);
    return named;
}
