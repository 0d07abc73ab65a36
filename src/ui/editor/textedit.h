#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

class EditorPage;
class QTabWidget;
class QTextBrowser;
class QPlainTextEdit;

// The tabbed editor: editor pages (plain-text documents) and help pages in one tab row.
// A modified document's tab title starts with the mark "* ".
class TextEdit : public QWidget
{
    Q_OBJECT
public:
    explicit TextEdit(QWidget *parent = nullptr);

    // The tab row, so that the owner can follow its current-tab signal.
    QTabWidget *tabWidget() const;

    int tabCount() const;
    // The current tab's text page / help browser; null when the current tab is of the
    // other kind or there is no tab.
    QPlainTextEdit *curTextPage() const;
    QTextBrowser *curHelpPage() const;

    // Loads PATH into the current editor tab (a file named on the command line).
    void loadFile(const QString &path);
    // Writes the current editor tab to PATH; false for an empty path or a failed write.
    bool saveFile(const QString &path);
    static QString strippedName(const QString &fullFileName);

    // Tab index -> document name (title without its mark) of every modified editor tab.
    QHash<int, QString> unsavedDocuments() const;
    // True when the current tab may be closed: saved, unmodified, not an editor tab, or
    // discarded by the user. ASK shows the save question first.
    bool maybeSaveCurrentTab(bool askToSave);
    // The same for all tabs: true when the caller may quit or restart.
    bool maybeSaveAnyTab();

public slots:
    void newTab();
    void open();
    void save();
    bool saveAs();
    void print();
    void closeTab();
    void quote();
    // Replaces the whole text of the current editor tab in one undo step.
    void fillTextEditWithText(const QString &text);
    void newHelpTab(const QString &title, const QString &path);
    void showModified();
    void switchTabUp();
    void switchTabDown();
    EditorPage *curPage() const;

    // Edit commands, forwarded to the current tab (connected by the main window's Edit menu).
    void cut();
    void copy();
    void paste();
    void undo();
    void redo();
    void zoomIn();
    void zoomOut();
    void selectAll();

private slots:
    void removeTab(int index);

private:
    void addEditorPage(EditorPage *page, const QString &title);
    // Reads PATH as text in the locale's encoding; false (after telling the user) when it
    // cannot be read or is no text file, which saving would corrupt.
    bool readTextFile(const QString &path, QString *text);

    QTabWidget *m_tabWidget;
    int m_countPage;
};
