#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

// Should an expected dialog answer never come, end the modal loops instead of hanging the run.
class HangGuard
{
public:
    HangGuard()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            for (int i = 0; i < 10 && QApplication::activeModalWidget(); ++i)
                QApplication::activeModalWidget()->close();
        });
        m_timer.start(120000);
    }

private:
    QTimer m_timer;
};
