#include "listings/print_progress.h"

#include <QApplication>
#include <QProgressDialog>

#include <algorithm>

PrintProgress::PrintProgress(QWidget* parent, int pageCount, QString title)
    : parent_(parent), pageCount_(pageCount), title_(std::move(title))
{
    clock_.start();
}

PrintProgress::~PrintProgress()
{
    delete dialog_;
}

bool PrintProgress::OnPage(int page)
{
    if (!dialog_) {
        if (clock_.elapsed() < kQuietMs)
            return true;
        dialog_ = new QProgressDialog(parent_);
        dialog_->setObjectName(QStringLiteral("PrintProgress"));
        dialog_->setWindowTitle(title_);
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->setMinimumDuration(0);
        dialog_->setCancelButtonText(QStringLiteral("Cancel"));
        QObject::connect(dialog_, &QProgressDialog::canceled, dialog_,
                         [this] { cancelled_ = true; });
    }
    // The dialog is brought up to date and input handled about once a
    // display frame, not for every page: a fast print of many pages spends
    // its time drawing them.
    if (dialog_->isVisible() && sinceUpdate_.isValid() && sinceUpdate_.elapsed() < kUpdateMs)
        return !cancelled_;
    sinceUpdate_.start();
    // Files that grew since the count was made can add pages.
    const int count = std::max(pageCount_, page);
    dialog_->setMaximum(count);
    dialog_->setLabelText(QStringLiteral("Printing page %1 of %2").arg(page).arg(count));
    // A modal dialog shown once takes its events in setValue: only it takes
    // input while the pages are drawn. The first time, it is shown here and
    // takes them once, so that it is painted at once.
    dialog_->setValue(page - 1);
    if (!dialog_->isVisible()) {
        dialog_->show();
        QApplication::processEvents();
    }
    return !cancelled_;
}
