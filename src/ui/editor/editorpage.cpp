#include "ui/editor/editorpage.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

EditorPage::EditorPage(const QString &filePath, QWidget *parent)
    : QWidget(parent)
    , m_textPage(new QPlainTextEdit(this))
    , m_filePath(filePath)
    , m_mainLayout(new QVBoxLayout(this))
{
    // A plain-text editor: pasted or dropped formatted text arrives as plain text, and its
    // layout works block by block, so big texts stay fast.
    m_mainLayout->setSpacing(0);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->addWidget(m_textPage);
    m_textPage->setFocus();
}

QPlainTextEdit *EditorPage::getTextPage() const
{
    return m_textPage;
}

QString EditorPage::getFilePath() const
{
    return m_filePath;
}

void EditorPage::setFilePath(const QString &filePath)
{
    m_filePath = filePath;
}

void EditorPage::showNotificationWidget(QWidget *widget, const char *className)
{
    widget->setProperty(className, true);
    m_mainLayout->addWidget(widget);
}

void EditorPage::closeNoteByClass(const char *className)
{
    const QList<QWidget *> widgets = findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        const QVariant mark = widget->property(className);
        if (mark.metaType().id() == QMetaType::Bool && mark.toBool())
            widget->close();
    }
}
