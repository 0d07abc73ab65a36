#pragma once

// Small helpers shared by the main window tests.

#include "testsupport.h"

#include "ui/keys/keylist.h"
#include "ui/mainwindow.h"
#include "ui/editor/textedit.h"

#include <QAction>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QTableView>
#include <QPlainTextEdit>

#include <QMessageBox>

#include <functional>
#include <memory>

namespace MwTest {

// Key ids of the fixture keys (tests/fixtures/README.md).
inline const QString AliceId = QStringLiteral("4D892D1C391E0AF5"); // key pair, no password
inline const QString BobId = QStringLiteral("B6F88276CE3C0009");   // key pair, no password
inline const QString CarolId = QStringLiteral("8F7176D81C8BF0E8"); // public key only
inline const QString DaveId = QStringLiteral("7A27F47AA23BFE81");  // key pair, password "dave-pass"

inline bool importAliceBobCarol(const TestAppDir &dir)
{
    return dir.importFixture(QStringLiteral("mw_alice_bob_secret.asc"))
        && dir.importFixture(QStringLiteral("mw_carol_public.asc"));
}

inline std::unique_ptr<MainWindow> makeWindow(const QStringList &arguments = {QStringLiteral("zorvane")})
{
    return std::make_unique<MainWindow>(arguments);
}

inline QAction *action(const MainWindow *w, const char *objectName)
{
    return w->findChild<QAction *>(QString::fromLatin1(objectName));
}

inline QTableView *keyTable(const KeyList *list)
{
    return list->findChild<QTableView *>();
}

inline int rowOf(const KeyList *list, const QString &id)
{
    const QAbstractItemModel *model = keyTable(list)->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, KeyList::IdColumn).data().toString() == id)
            return row;
    }
    return -1;
}

inline void setCheck(const KeyList *list, const QString &id, Qt::CheckState state)
{
    QAbstractItemModel *model = keyTable(list)->model();
    model->setData(model->index(rowOf(list, id), KeyList::CheckColumn), state, Qt::CheckStateRole);
}

inline void check(const KeyList *list, const QString &id)
{
    setCheck(list, id, Qt::Checked);
}

inline void select(const KeyList *list, const QStringList &ids)
{
    QTableView *table = keyTable(list);
    table->clearSelection();
    for (const QString &id : ids)
        table->selectionModel()->select(table->model()->index(rowOf(list, id), 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

inline QString text(const MainWindow *w)
{
    return w->edit()->curTextPage()->toPlainText();
}

inline void setText(const MainWindow *w, const QString &text)
{
    w->edit()->curTextPage()->setPlainText(text);
}

// Arms HANDLER (as TestSupport::onNextModal) until the returned flag is set to false; a
// disarmed handler leaves later dialogs alone.
inline std::shared_ptr<bool> armWhile(std::function<bool(QWidget *)> handler)
{
    auto active = std::make_shared<bool>(true);
    TestSupport::onNextModal([active, handler](QWidget *w) { return !*active || handler(w); });
    return active;
}

// Answers the next password question with PASSWORD and notes that it was asked. Set the
// returned flag to false once the operation is over, so a question that never came does not
// answer a later one.
inline std::shared_ptr<bool> answerPassword(const QString &password, bool *asked)
{
    return armWhile([password, asked](QWidget *w) {
        auto *dialog = qobject_cast<QInputDialog *>(w);
        if (!dialog)
            return false;
        *asked = true;
        dialog->setTextValue(password);
        dialog->accept();
        return true;
    });
}

// Notes a message box, if one comes, and answers it with OK.
inline std::shared_ptr<bool> noteMessageBox(bool *seen)
{
    return armWhile([seen](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box)
            return false;
        *seen = true;
        box->accept();
        return true;
    });
}

} // namespace MwTest
