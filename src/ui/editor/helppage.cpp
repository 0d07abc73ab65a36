/*
 * Fills a widget, without margins, with one text browser that loads the page at construction and
 * takes the focus; the tab code reaches it through getBrowser.
 */
#include "ui/editor/helppage.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

HelpPage::HelpPage(const QString &path, QWidget *parent)
    : QWidget(parent)
    , m_browser(new QTextBrowser(this))
{
    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setSpacing(0);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->addWidget(m_browser);
    m_browser->setSource(QUrl(path));
    m_browser->setFocus();
}

QTextBrowser *HelpPage::getBrowser() const
{
    return m_browser;
}
