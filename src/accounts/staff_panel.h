#pragma once
#include "frame/controls.h"

// The charge rates panel.
class StaffPanel : public Panel {
    Q_OBJECT
public:
    explicit StaffPanel(QWidget* parent);
};
