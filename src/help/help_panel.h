#pragma once
#include "frame/controls.h"

// The light-yellow quick-help panel.
class HelpPanel : public Panel {
    Q_OBJECT
public:
    explicit HelpPanel(QWidget* parent);
};
