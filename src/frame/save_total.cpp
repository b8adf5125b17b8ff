#include "frame/save_total.h"

#include "core/data_file.h"
#include "core/global.h"
#include "frame/edit.h"
#include "frame/totals_panel.h"

void SaveTotal()
{
    OpenDataFile(Global::DataPath + QStringLiteral("Tot.dat"));
    Slot(1).Seek(0);
    Slot(1).WriteMoney(Global::TotalOutstanding);
    CloseAllSlots();
    if (Edit* edit = Edit::Current())
        edit->TotalFrame->Total->setText(FormatMoney(Global::TotalOutstanding));
}
