#pragma once
// Links are not opened by this program: it hands them to the launcher program
// through a file in the data folder. The launcher reads the file whole, deletes
// it and opens what it read.

#include "core/values/data_set_names.h"

#include <QByteArrayView>
#include <QString>

// The maker's web site, behind the main window's "Web Site" link.
inline const QString WebSiteAddress = QStringLiteral("https://tarvo.example/");

// The launcher's file in the program folder (the hand-off file it reads is
// kHandOffFileName of core/values/data_set_names.h).
inline const QString kLauncherFileName = QStringLiteral("zelk2");

// The short form of a path. This system has none, so the path comes back as
// it is; the launcher is started without a shell, so blanks need no hiding.
QString ShortPath(const QString& path);

// Writes the link into DataPath's hand-off file so that the file holds exactly
// the link's Windows-1252 bytes, closes it, then starts the launcher from
// AppPath with no arguments and returns without waiting. A launcher that cannot
// be started is ignored and the file stays for the next try. A link that
// Windows-1252 cannot hold is not handed over at all, since the launcher would
// open some other address. File failures are thrown as DataFileError.
void OpenLink(const QString& link);

// Whether the desktop's opener takes these hand-off bytes as one whole link: a
// NUL would end its argument early, and a leading "-" would make it an option.
// Other content, blanks and line breaks included, is passed on as it is.
bool IsOneLink(QByteArrayView content);
