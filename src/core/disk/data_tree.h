#pragma once
// The data folder as putting back reaches it, for the journal's own routines:
// each folder opened beneath the data folder without following a link, and
// the kept files in them.

#include <QByteArray>
#include <QString>
#include <map>

// Failures that tell what stands in the data folder, not how the disk
// fares: trying again meets the same.
bool IsLasting(int error);

// The folders of one data set, each opened beneath the data folder one part
// at a time without following a link, so that putting back reaches nothing
// outside the data folder whatever a journal names and whatever stands in
// the folder. The data folder itself may be reached through links.
class DataTree {
public:
    // Throws DataFileError when the data folder cannot be opened.
    explicit DataTree(QString dataFolder);
    ~DataTree();
    DataTree(const DataTree&) = delete;
    DataTree& operator=(const DataTree&) = delete;

    int Root() const { return root_; }
    const QString& DataFolder() const { return dataFolder_; }

    // The open folder that holds `relative`; -1 with errno when it cannot be
    // reached without following a link (ELOOP, ENOTDIR) or is missing.
    int FolderOf(const QByteArray& relative);

    static QByteArray NameOf(const QByteArray& relative)
    {
        return relative.mid(relative.lastIndexOf('/') + 1);
    }

private:
    QString dataFolder_;
    int root_ = -1;
    std::map<QByteArray, int> folders_;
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
Spot SpotOf(DataTree& tree, const QByteArray& relative);

// Opens the regular file at `spot`, never through a link and without
// blocking; -1 with errno otherwise (EINVAL for anything but a regular file).
// A refused access shows the lock message and ends the program, as anywhere
// in the data-file layer.
int OpenSpot(const Spot& spot, int flags);
