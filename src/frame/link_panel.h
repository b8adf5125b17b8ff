#pragma once
#include "frame/controls.h"

// The panel that holds the "Web Site" link.
class LinkPanel : public Panel {
    Q_OBJECT
public:
    explicit LinkPanel(QWidget* parent);
};
