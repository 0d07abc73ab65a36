#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;

// A read-only page of the offline help in an editor tab.
class HelpPage : public QWidget
{
    Q_OBJECT
public:
    explicit HelpPage(const QString &path, QWidget *parent = nullptr);

    QTextBrowser *getBrowser() const;

private:
    QTextBrowser *m_browser;
};
