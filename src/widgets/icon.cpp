/*
 * Builds the program's icon from an XPM image compiled into this file.
 */
#include "widgets/icon.h"

#include <QPixmap>

namespace {
#include "../../assets/fendrel.xpm"
} // namespace

QIcon ProgramIcon()
{
    return QIcon(QPixmap(fendrel_xpm));
}
