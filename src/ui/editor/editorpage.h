#pragma once

#include <QString>
#include <QWidget>

class QPlainTextEdit;
class QVBoxLayout;

// One plain-text document of the editor, optionally bound to a file. Notification widgets
// (such as the verification bar) are stacked under the text.
class EditorPage : public QWidget
{
    Q_OBJECT
public:
    explicit EditorPage(const QString &filePath = QString(), QWidget *parent = nullptr);

    QPlainTextEdit *getTextPage() const;
    QString getFilePath() const;
    void setFilePath(const QString &filePath);

    // Tags WIDGET with the dynamic property CLASSNAME = true and puts it under the text.
    void showNotificationWidget(QWidget *widget, const char *className);
    // Closes every widget below the page whose property CLASSNAME is true.
    void closeNoteByClass(const char *className);

private:
    QPlainTextEdit *m_textPage;
    QString m_filePath;
    QVBoxLayout *m_mainLayout;
};
