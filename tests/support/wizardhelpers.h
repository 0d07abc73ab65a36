#pragma once

#include "ui/wizard/wizard.h"

#include <QWidget>

namespace MwTest {

// The first start wizard the window shows, if any.
inline Wizard *openWizard(const QWidget *window)
{
    for (Wizard *w : window->findChildren<Wizard *>()) {
        if (w->isVisible())
            return w;
    }
    return nullptr;
}

} // namespace MwTest
