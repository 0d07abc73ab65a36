#include "ui/mainwindow.h"

#include <QCoreApplication>

MainWindow::MainWindow()
{
    setWindowTitle(QCoreApplication::applicationName());
    show();
}
