#pragma once
// The committed state of the data set, as a reader that changes nothing sees
// it. Files are opened for reading only (a copy on read-only media is read as
// it is; nothing is made, not even a missing folder), and while a journal
// stands (a writing action stopped half way, or one still under way in the
// billing program) each file it keeps is seen as it was before that action:
// exactly what the billing program shows once its next start has put the
// files back. So a reader never shows half an action, and never needs to
// write to avoid it.

#include "core/disk/data_entry.h"
#include "core/disk/data_file_error.h"
#include "core/disk/listed_names.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class OpenDataSet;

enum class JournalState {
    None,
    Pending, // a whole journal: its files are seen as they were before it,
             // or as they are when its commit record stands (core/journal/journal.h)
    Damaged, // one the program would set aside: the files are seen as they are
};

// Reads whole files up to this many bytes: everything a data file may hold.
inline constexpr qint64 kWholeFile = -1;

class CommittedView {
public:
    // `dataFolder` ends in '/'. Opens the data set (core/disk/open_data_set.h: every
    // file is reached beneath its three folders, never through a link below
    // them) and judges the journal as start-up does (core/journal/journal_trust.h).
    // Throws DataFileError.
    explicit CommittedView(QString dataFolder);

    const QString& DataFolder() const { return dataFolder_; }
    JournalState Journal() const { return journal_; }

    // Every name of the folder `relativeFolder` ("" for the data folder,
    // kClientsFolder and so on) but "." and "..", hidden ones included, with
    // the kind of what stands there, in the order of the names' bytes.
    // Throws DataFileError (Read, naming the folder) when it cannot be read.
    std::vector<DataEntry> Names(const QString& relativeFolder) const;
    // The files the program lists there, as ListDataFiles gives them.
    QStringList DataFiles(const QString& relativeFolder) const;
    // The same names as the file system holds them, in the same order.
    ListedNames ListedFiles(const QString& relativeFolder) const;

    // What stands at `relative`, with the first `count` bytes of a file
    // (kWholeFile: all of it, refused with EFBIG above kLargestDataFile).
    // Throws DataFileError naming the file.
    DataEntry Look(const QString& relative, qint64 count) const;

    // What Look(relativeFolder + file, kMoneyBytes) gives for each of
    // `files` (names of that folder, as ListedFiles gives them), handed to
    // `take` with the file's place in `files`, in their order, but for a
    // file's length, which is left 0: the folder is opened once and each file
    // is reached by its name within it and read with one call. A name that
    // was a file when the folder was read is taken for one still unless that
    // read fails.
    void ForEachHead(const QString& relativeFolder, const ListedNames& files,
                     const std::function<void(qsizetype file, const DataEntry& head)>& take) const;

private:
    struct Kept {
        enum class How { Absent, Whole, Head, Linked } how = How::Absent;
        QByteArray bytes; // Whole: content; Head: first bytes; Linked: kept path
        qint64 length = 0;
    };
    DataEntry LookOnDisk(const QString& relative, qint64 count) const;
    // What stands at `name` within the open folder `folder`; errors name
    // `path`.
    static DataEntry LookAt(int folder, const QByteArray& name, const QString& path, qint64 count);
    DataEntry HeadAt(int folder, const QString& relativeFolder, QByteArrayView file) const;
    // Names() in the order the folder gives them.
    std::vector<DataEntry> FolderNames(const QString& relativeFolder) const;

    QString dataFolder_;
    std::shared_ptr<OpenDataSet> tree_; // shared by copies; its folders open as reached
    JournalState journal_ = JournalState::None;
    QMap<QByteArray, Kept> kept_; // by path within the data folder
};
