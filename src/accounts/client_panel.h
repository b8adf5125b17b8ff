#pragma once
#include "frame/controls.h"

// The client accounts panel.
class ClientPanel : public Panel {
    Q_OBJECT
public:
    explicit ClientPanel(QWidget* parent);
};
