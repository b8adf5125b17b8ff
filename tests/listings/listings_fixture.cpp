/*
 * Writes the files behind the worked examples and sets up the main window for the listing tests.
 * The constructor resets the shared Global selection, totals, file list and list kind, writes a
 * zero Tot.dat, then creates and shows an Edit. The destructor deletes the Edit, closes all slots
 * and empties the file list. WithListing presses an Itemize button through WithModalAfterRelease,
 * passes the modal Lister to the callback and afterwards clicks Close.
 */
#include "listings_fixture.h"

#include "accounts/client_panel.h"
#include "accounts/staff_panel.h"
#include "app/edit.h"
#include "app/totals_panel.h"
#include "core/disk/data_file.h"
#include "core/values/global.h"
#include "core/values/layouts.h"
#include "listings/lister.h"
#include "widgets/release_button.h"

#include <QPushButton>
#include <QtTest>

void WriteWorkedExampleFiles(const TempDataHome& home)
{
    // The header 5750 equals the two charges, 4500 + 1250, just as 57.50 = 45.00 + 12.50.
    WriteFileBytes(home.ClientsPath() + "Smith Hardware.dat",
                   AccountBytes(5750, {{"Office", 4500}, {"J Brown", 1250}}));
    WriteFileBytes(home.ClientsPath() + "Acme Ltd.dat", MoneyBytes(123450));
    WriteFileBytes(home.StaffPath() + "Office.dat", MoneyBytes(6000));
    WriteFileBytes(home.StaffPath() + "J Brown.dat", MoneyBytes(3550));
}

ListingsFixture::ListingsFixture()
{
    Global::TotalOutstanding = Money{};
    Global::CurrentClient.clear();
    Global::CurrentClientBill = Money{};
    Global::EmptyFileList();
    Global::ListKind = ListingKind::ClientCharges;
    WriteFileBytes(home.DataPath() + "Tot.dat", MoneyBytes(0));
    edit = new Edit;
    ShowActive(edit);
}

ListingsFixture::~ListingsFixture()
{
    delete edit;
    CloseAllSlots();
    Global::EmptyFileList();
}

QWidget* ListingsFixture::ItemizeButton(int index) const
{
    switch (index) {
    case 0: return edit->ClientFrame->Itemize0;
    case 1: return edit->StaffFrame->Itemize1;
    // Any index other than 0 or 1 gives the totals frame's button.
    default: return edit->TotalFrame->Itemize2;
    }
}

bool ListingsFixture::WithListing(int index, const std::function<void(Lister*)>& inspect,
                                  Qt::MouseButton button)
{
    return WithModalAfterRelease<Lister>(
        ItemizeButton(index), inspect, [](Lister* lister) { lister->Close->click(); }, button);
}
