#pragma once
// State shared by the whole program. The paths are set once at start-up and
// then only read; the selection and the total follow the data files.

#include "core/values/data_path.h"
#include "core/values/listing_kind.h"
#include "core/values/money.h"
#include "core/values/program_title.h"

#include <QString>
#include <QStringList>

namespace Global {

inline QString AppTitle;    // " Tarvo Quillet v2.01"
inline QString AppPath;     // program folder, ends in '/'
inline QString UserName;    // logged-on user, or ""
inline QString DataPath;    // data folder, ends in '/'
inline QString StaffPath;   // DataPath + kStaffFolder
inline QString ClientsPath; // DataPath + kClientsFolder

// The three folders above as one value, for the actions that take them.
inline DataFolders Folders()
{
    return DataFolders{DataPath, ClientsPath, StaffPath};
}

inline Money TotalOutstanding; // mirrors Tot.dat

// The selection, set by the pick lists. Clearing a panel leaves these as they
// were; the empty InClient / InStaff captions say that nothing is picked.
inline QString CurrentClient;
inline Money CurrentClientBill;
inline QString CurrentStaff;
inline Money CurrentRate;

// File names (name and extension) from one folder listing. Element 0 is always
// there and always empty; the names stand from element 1 on, in folder order.
// A listing of charge rates or client totals fills it and leaves it filled while
// the listing window is open; the window prints from the same files.
inline QStringList FileList{QString()};
// Which listing the listing window holds. Set by every listing, never reset.
inline ListingKind ListKind = ListingKind::ClientCharges;

// Back to the one empty element.
inline void EmptyFileList()
{
    FileList = QStringList{QString()};
}

} // namespace Global
