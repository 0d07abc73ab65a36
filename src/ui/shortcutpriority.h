#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

// Gives a window's own action shortcuts precedence over the key bindings of its text fields.
// On X11 desktops the editors bind Ctrl+E (end of line) and Ctrl+D (delete), which would
// otherwise swallow Encrypt and Decrypt while the text has the focus.
class ShortcutPriority : public QObject
{
    Q_OBJECT

public:
    ShortcutPriority(QWidget *window, const QList<QAction *> &actions);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    QList<QPointer<QAction>> m_actions;
};
