#pragma once
// The "Please Wait" window that covers the totals panel while every bill is
// recalculated. It has no code of its own beyond being placed and shown.

#include <QWidget>

class QLabel;

class Wait : public QWidget {
    Q_OBJECT
public:
    // Its client area in twips; the desktop's title bar and border come outside.
    static constexpr int kWidthTwips = 2052;
    static constexpr int kHeightTwips = 1704;

    // Over `mainWindow`, covering `panel` (the totals panel), which it keeps
    // the left edge of.
    Wait(QWidget* mainWindow, QWidget* panel);

    // The outer frame's bottom edge on the main window's, its left edge at the
    // panel's left. Corrects itself once the desktop has framed it.
    void PlaceOver();

    // Shows the window and has it painted before returning: the caller then
    // keeps the event loop away for a while.
    void ShowPainted();

    QLabel* Label1 = nullptr;

private:
    QPoint Target(const QSize& outer) const;
    QWidget* mainWindow_;
    QWidget* panel_;
};
