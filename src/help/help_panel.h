#pragma once
#include "widgets/controls.h"

#include <QString>
#include <array>

// The light-yellow quick-help panel: a bold title over a word-wrapped body.
// It shows the texts of the last known key handed to QHelp; which control
// hands which key is the business of the hover wiring (help/hover_help.h).
// Releasing any mouse button on the panel or either label minimizes the
// main window.
class HelpPanel : public Panel {
    Q_OBJECT
public:
    explicit HelpPanel(QWidget* parent);

    // Shows the texts of `key`. The key last handed over does nothing, even
    // when the caption of its Select button has changed since; a key not in
    // the table is remembered and leaves the texts as they are.
    void QHelp(const QString& key);

    // HelpLabel(0), the title, and HelpLabel(1), the body. The body reaches
    // below the panel's lower edge, which cuts it off.
    std::array<QLabel*, 2> HelpLabel{};

    // The last key handed to QHelp; empty at the start.
    QString LastHelpKey;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString CaptionFor(const QString& key) const;
    void MinimizeProgram();
};
