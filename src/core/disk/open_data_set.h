#pragma once
// The data set as the routines that must stay within it reach it (every
// writing action, putting back, the journal's trust, start-up's mending,
// leftovers, the reading view): its folders held open, and the kept files in
// them.

#include "core/disk/spot.h"

#include <QByteArray>
#include <QString>
#include <map>

// Failures that tell what stands in the data folder, not how the disk
// fares: trying again meets the same.
bool IsLasting(int error);

// One data set as it is opened: the data folder, the clients folder and the
// staff folder, each of which may be a link (a user may keep them on another
// disk), are resolved once, following links, and held open (the data folder
// at once, the other two when first reached). Every other
// folder is opened beneath those three one part at a time without following
// a link, and kept open, so that the actions, putting back, removing
// leftovers and reading reach nothing outside the data set whatever a journal
// names and whatever stands in the folder, or comes to stand there while they
// run (the archive, Recalculate's folder, the history, a data file, anything
// deeper: a link there is never followed).
class OpenDataSet {
public:
    // Throws DataFileError when the data folder cannot be opened.
    explicit OpenDataSet(QString dataFolder);
    // For a reader: a data folder that cannot be opened holds nothing, and
    // every folder of it fails with the errno of that open.
    struct MayBeMissing {};
    OpenDataSet(QString dataFolder, MayBeMissing);
    ~OpenDataSet();
    OpenDataSet(const OpenDataSet&) = delete;
    OpenDataSet& operator=(const OpenDataSet&) = delete;

    // -1 when the data folder could not be opened (MayBeMissing).
    int Root() const { return root_; }
    int RootError() const { return rootError_; }
    const QString& DataFolder() const { return dataFolder_; }

    // The open folder that holds `relative` (a path within the data folder);
    // -1 with errno when it cannot be reached without following a link below
    // the three held folders (ELOOP, ENOTDIR) or is missing.
    int FolderOf(const QByteArray& relative);
    // The open folder `relativeFolder` ("" for the data folder, the clients
    // folder, the archive in it; without a closing '/'), as FolderOf reaches it.
    int Folder(const QByteArray& relativeFolder);

    // Closes the open folder `relativeFolder` and every folder beneath it,
    // for a folder about to be removed: reached again, it is opened afresh.
    void Forget(const QByteArray& relativeFolder);

    static QByteArray NameOf(const QByteArray& relative)
    {
        return relative.mid(relative.lastIndexOf('/') + 1);
    }

private:
    // A folder resolved once, when first reached: its descriptor, or the
    // errno of opening it.
    struct Held {
        QByteArray name;
        bool resolved = false;
        int fd = -1;
        int error = 0;
    };
    void OpenHeld();
    void Resolve(Held& held);

    QString dataFolder_;
    int root_ = -1;
    int rootError_ = 0;
    Held held_[2];
    std::map<QByteArray, int> folders_; // opened beneath a held folder
};

// `relative`'s folder and name; throws DataFileError (Write) when its folder
// cannot be reached.
Spot SpotOf(OpenDataSet& tree, const QByteArray& relative);

// Opens the regular file at `spot`, never through a link and without
// blocking; -1 with errno otherwise (EINVAL for anything but a regular file).
// A refused access shows the lock message and ends the program, as anywhere
// in the data-file layer.
int OpenSpot(const Spot& spot, int flags);
