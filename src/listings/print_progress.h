#pragma once
// How far a long print has come. A print that ends within about a second shows
// nothing; a longer one shows a modal dialog with the page being drawn, the
// page count and Cancel, and keeps it painted while the pages are drawn.

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

class PrintProgress {
public:
    // `title` is the dialog's.
    PrintProgress(QWidget* parent, int pageCount, QString title);
    ~PrintProgress();
    PrintProgress(const PrintProgress&) = delete;
    PrintProgress& operator=(const PrintProgress&) = delete;

    // Told as each page begins. False once the user has pressed Cancel.
    bool OnPage(int page);
    bool Cancelled() const { return cancelled_; }

    static constexpr int kQuietMs = 1000;
    // How often a shown dialog is brought up to date and takes input.
    static constexpr int kUpdateMs = 16;

private:
    QWidget* parent_;
    int pageCount_;
    QString title_;
    QElapsedTimer clock_;
    QElapsedTimer sinceUpdate_;
    QPointer<QProgressDialog> dialog_;
    bool cancelled_ = false;
};
