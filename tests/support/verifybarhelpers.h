#pragma once

// What the verification tests read off a bar: its label, the colour of its verdict, its menu.

#include "ui/verify/verifynotification.h"

#include <QAction>
#include <QColor>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPushButton>

namespace VerifyTest {

inline const QColor Green(QStringLiteral("#ccffcc"));
inline const QColor Yellow(QStringLiteral("#ececba"));
inline const QColor Red(QStringLiteral("#ff8080"));
// Long enough for gpg on a loaded machine.
inline constexpr int Wait = 30000;

inline QLabel *labelOf(const VerifyNotification *bar)
{
    return bar->findChild<QLabel *>(QStringLiteral("verifyLabel"));
}

inline QColor colourOf(const VerifyNotification *bar)
{
    return labelOf(bar)->palette().color(QPalette::Window);
}

// The entries of the bar's details menu.
inline QList<QAction *> menuOf(const VerifyNotification *bar)
{
    return bar->findChild<QPushButton *>(QStringLiteral("detailsButton"))->menu()->actions();
}

} // namespace VerifyTest
