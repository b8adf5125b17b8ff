#pragma once
// Why a writing action was refused before it touched any file, and the
// sentence that tells the user. Every action gives this one type, every
// window and the command line show its sentence, and every sentence is worded
// in one place (refusal.cpp), so that the same refusal reads the same
// wherever it is met. A file that could not be read or written is no refusal:
// that is DataFileError (core/disk/data_file_error.h).

#include <QString>

enum class RefusalKind {
    None,
    // The rules of names (CheckDataName in core/values/data_name.h).
    EmptyName,              // the windows answer it with the asterisk alone
    NameHasControl,         // a line break, tab or other control character (NUL included)
    NameHasReserved,        // one of \ / : * ? " < > |: another folder, or a name the
                            // file systems the data came from refuse
    NameBeginsWithPoint,    // a hidden file, or "." and ".." themselves
    NameEndsInBlank,        // a rate's name: the charge records drop trailing blanks,
                            // so Recalculate would not find its file again
    NameTooLong,            // the file name with ".dat" is longer than the file system allows
    NameNotAnsi,            // a character Windows-1252 cannot hold
    DuplicateName,          // the folder already holds an entry of that name, or of one
                            // that differs from it only in letter case
    // Adding or changing a rate.
    NoRate,       // Add with an empty rate box
    ZeroRate,     // Add with a rate that reads as zero
    RateTooLarge, // a rate that does not fit in Money
    // Posting a charge.
    NoClientChosen, // the time-entry panel names no client
    NoStaffChosen,  // nor a staff member or department
    // The account file is gone or too short for its header: opening it would
    // create it, and a record would land where the header belongs.
    NoAccountFile,
    // The account file is not 8 bytes plus whole records: a record appended
    // at its end would be read back shifted, as another name and amount.
    DamagedAccountFile,
    // The rate file is shorter than one value: the rate in use was read from
    // it as 0.00.
    ShortRateFile,
    // An imported entry names a staff member or department that has no rate
    // file: its charge has no rate to be worked out by.
    NoRateFile,
    // The name does not fit the 50-byte Windows-1252 field: cut or mangled,
    // it would name another rate or none.
    StaffNameUnfit,
    // The charge, the charges to date or the total would leave Money's range.
    ChargeTooLarge,
    // An import whose history lines, up to this entry, outgrow what one
    // action may append (kLongestCommitRecord).
    TooManyCharges,
    // Bringing an archived account back.
    NoArchivedAccount,
    ArchiveNamesNoClient,   // the archive name holds no client name
    ClientExists,           // something stands under the client's name
    DamagedArchivedAccount, // not 8 bytes plus whole records
    TotalTooLarge,          // the raised total would leave Money's range
};

// The last kind, for walking them all.
inline constexpr RefusalKind kLastRefusalKind = RefusalKind::TotalTooLarge;

class Refusal {
public:
    // Nothing refused.
    Refusal() = default;
    // `subject` is what the sentence names, for the kinds whose sentence
    // names one: the client (NoAccountFile, ClientExists), the staff member
    // or department (StaffNameUnfit, NoRateFile), the file (DamagedAccountFile,
    // ShortRateFile, DamagedArchivedAccount) or the archive entry
    // (NoArchivedAccount, ArchiveNamesNoClient).
    explicit Refusal(RefusalKind kind, const QString& subject = QString());

    RefusalKind kind() const { return kind_; }
    // Empty only when nothing was refused.
    const QString& sentence() const { return sentence_; }
    explicit operator bool() const { return kind_ != RefusalKind::None; }

    // The refusal of a name told where no name box shows it: the name leads
    // the sentence.
    Refusal NameFirst(const QString& name) const;

private:
    RefusalKind kind_ = RefusalKind::None;
    QString sentence_;
};
