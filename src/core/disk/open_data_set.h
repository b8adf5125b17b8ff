#pragma once
// The data set as the routines that must stay within it reach it (putting
// back, the journal's trust, repair, restore, leftovers, the reading view):
// its folders held open, and the kept files in them.

#include <QByteArray>
#include <QString>
#include <map>

// Failures that tell what stands in the data folder, not how the disk
// fares: trying again meets the same.
bool IsLasting(int error);

// One data set as it is opened: the data folder, the clients folder and the
// staff folder, each of which may be a link (a user may keep them on another
// disk), are resolved once, following links, and held open. Every other
// folder is opened beneath those three one part at a time without following
// a link, so that putting back, repairing, restoring, removing leftovers and
// reading reach nothing outside the data set whatever a journal names and
// whatever stands in the folder (the archive, Recalculate's folder, the
// history, a data file, anything deeper: a link there is never followed).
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

    static QByteArray NameOf(const QByteArray& relative)
    {
        return relative.mid(relative.lastIndexOf('/') + 1);
    }

private:
    // A folder resolved once when the data set is opened: its descriptor, or
    // the errno of opening it.
    struct Held {
        QByteArray name;
        int fd = -1;
        int error = 0;
    };
    void OpenHeld();

    QString dataFolder_;
    int root_ = -1;
    int rootError_ = 0;
    Held held_[2];
    std::map<QByteArray, int> folders_; // opened beneath a held folder
};

// One kept file as it is reached: its folder, its name there and its path
// for messages.
struct Spot {
    int folder = -1;
    QByteArray name;
    QString path;
};

// `relative`'s folder and name; throws DataFileError (Write) when its folder
// cannot be reached.
Spot SpotOf(OpenDataSet& tree, const QByteArray& relative);

// Opens the regular file at `spot`, never through a link and without
// blocking; -1 with errno otherwise (EINVAL for anything but a regular file).
// A refused access shows the lock message and ends the program, as anywhere
// in the data-file layer.
int OpenSpot(const Spot& spot, int flags);
