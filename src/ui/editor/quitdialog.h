#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>

class QTableWidget;

// Lists several modified documents before quitting; the checked ones are to be saved.
class QuitDialog : public QDialog
{
    Q_OBJECT
public:
    // UNSAVEDDOCS: tab index -> document name.
    QuitDialog(QWidget *parent, QHash<int, QString> unsavedDocs);

    // Tab indexes of the checked rows, top to bottom.
    QList<int> getTabIdsToSave() const;
    bool isDiscarded() const;

private slots:
    void myDiscard();

private:
    QTableWidget *m_fileList;
    bool m_discarded;
};
