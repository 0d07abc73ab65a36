/*
 * An application-wide event filter gives a list of actions first claim on their keys in one
 * window, by withholding the matching ShortcutOverride event from the widget that could take the
 * key for itself.
 */
#include "ui/shortcutpriority.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

ShortcutPriority::ShortcutPriority(QWidget *window, const QList<QAction *> &actions)
    : QObject(window), m_window(window)
{
    for (QAction *action : actions)
        m_actions.append(action);
    qApp->installEventFilter(this);
}

bool ShortcutPriority::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride || !m_window)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // A dialog is a window of its own, so keys pressed in one opened over this window are left
    // alone.
    if (!widget || widget->window() != m_window)
        return false;

    const QKeySequence pressed(static_cast<QKeyEvent *>(event)->keyCombination());
    for (const QPointer<QAction> &action : m_actions) {
        if (!action || !action->isEnabled())
            continue;
        if (action->shortcuts().contains(pressed)) {
            // Unaccepted and kept from the widget: the shortcut map then triggers the action.
            event->ignore();
            return true;
        }
    }
    return false;
}
