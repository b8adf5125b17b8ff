/*
 * Builds the totals panel's four controls at fixed twip positions: a caption, a right-aligned
 * value label that ShowTotal fills, and the Itemize and Recalculate buttons, whose clicks the main
 * window connects.
 */
#include "app/totals_panel.h"

#include "widgets/release_button.h"

TotalsPanel::TotalsPanel(QWidget* parent)
    : Panel(parent, "TotalFrame", TwipsRect(5256, 3060, 2028, 1848),
            QStringLiteral("Total Outstanding"))
{
    Label7 = MakeCaption(this, "Label7", QStringLiteral("Total Outstanding"),
                         TwipsRect(72, 288, 1668, 264), true);
    Total = MakeValueLabel(this, "Total", TwipsRect(108, 576, 1776, 300), Qt::AlignRight);
    // The label itself shows only an amount, so this name tells a screen reader what it is.
    Total->setAccessibleName(QStringLiteral("Total outstanding"));
    Itemize2 = MakeButton(this, "Itemize2", QStringLiteral("Itemize"),
                          TwipsRect(108, 972, 1776, 300), QStringLiteral("client totals"));
    ReCalc = MakeButton(this, "ReCalc", QStringLiteral("Recalculate"),
                        TwipsRect(108, 1440, 1776, 300), QStringLiteral("all bills"));
}
