/*
 * Writes the outstanding total to Tot.dat in the data folder and shows it in the current edit
 * window's Total label.
 */
#include "frame/save_total.h"

#include "core/data_file.h"
#include "core/data_name.h"
#include "core/global.h"
#include "frame/edit.h"
#include "frame/totals_panel.h"

QString TotalFilePath()
{
    return Global::DataPath + QStringLiteral("Tot.dat");
}

void SaveTotal()
{
    CloseAllSlots();
    ReplaceDataFile(TotalFilePath(), Global::TotalOutstanding);
    ShowTotal();
}

void ShowTotal()
{
    // With no current edit window nothing is shown, but the saved total stands.
    if (Edit* edit = Edit::Current())
        edit->TotalFrame->Total->setText(FormatMoney(Global::TotalOutstanding));
}
