/*
 * Opens the first-start wizard in a main window and checks when it appears, how its pages lead to
 * one another, and what its buttons, links and language box change. A method ending in _data fills
 * a table, and the method of the same name runs once per row. A run makes its TestAppDir first,
 * then stores settings and copies translations, and only then builds the window, which is meant to
 * find them at its start. Tests about the next start build a second window on the same settings;
 * the last test goes through the program's restart loop instead.
 */
#include "mainwindowhelpers.h"
#include "wizardhelpers.h"

#include "app/startup.h"
#include "core/settings.h"
#include "ui/keys/keygendialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

using namespace MwTest;

namespace {

// The program's German texts and the toolkit's, as the installed program has them.
bool installGermanTranslations(const TestAppDir &dir)
{
    // QFile::copy creates no folders, so ts has to exist before the loop.
    QDir(dir.path()).mkpath(QStringLiteral("ts"));
    for (const char *name : {"zorvane_de.qm", "qt_linux_de.qm"}) {
        // QFile::copy does not overwrite either: a second call for the same DIR returns false.
        if (!QFile::copy(QStringLiteral(ZORVANE_BUILD_APPDIR "/ts/") + QLatin1String(name),
                         dir.file(QStringLiteral("ts/") + QLatin1String(name))))
            return false;
    }
    return true;
}

// Follows the link of the INDEX-th text of the choose page, as a click on it does.
bool followLink(Wizard *wizard, int index)
{
    // INDEX counts all labels of the page, with or without a link, so a new or moved label shifts
    // the numbers behind "link0" to "link2" in pageFlow_data.
    const QList<QLabel *> labels = wizard->page(Wizard::Page_Choose)->findChildren<QLabel *>();
    if (index >= labels.size())
        return false;
    // The capture is everything after "href=" up to the closing bracket, so quotes around the
    // target would be passed on as part of it.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("<a href=([^>]+)>")).match(labels.at(index)->text());
    if (!m.hasMatch())
        return false;
    emit labels.at(index)->linkActivated(m.captured(1));
    return true;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. The class has no fields, so no
// test depends on what another one left behind.
class TestWizard : public QObject
{
    Q_OBJECT
private slots:
    void startCondition_data();
    void startCondition();
    void menuOpensWizard();
    void pageFlow_data();
    void pageFlow();
    void finishOrCancel_data();
    void finishOrCancel();
    void helpLinksOpenInMainWindow();
    void languageBox_data();
    void languageBox();
    void languageChangeRebuildsWindow_data();
    void languageChangeRebuildsWindow();
};

void TestWizard::startCondition_data()
{
    // An invalid QVariant leaves the key out of the settings, which is a different case from a
    // stored false or 0.
    QTest::addColumn<QVariant>("showWizard"); // invalid: absent
    QTest::addColumn<QVariant>("nextPage");
    QTest::addColumn<bool>("opens");
    // The -1 of the row that opens no wizard is not compared with anything.
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("opensNextTime");
    QTest::newRow("fresh installation") << QVariant() << QVariant() << true << 0 << true;
    QTest::newRow("turned on") << QVariant(true) << QVariant() << true << 0 << true;
    QTest::newRow("turned off") << QVariant(false) << QVariant() << false << -1 << false;
    // The stored page outranks the turned-off wizard, but for one start only.
    QTest::newRow("turned off, resuming on page 4") << QVariant(false) << QVariant(4) << true << 4 << false;
    QTest::newRow("resuming on a page that does not exist") << QVariant(true) << QVariant(9) << true << 0 << true;
}

// Starts twice on the same settings. In the row resuming on page 4, the first window opens there
// and the stored page is dropped, so the second start sees just showWizard = false and opens
// nothing.
void TestWizard::startCondition()
{
    QFETCH(QVariant, showWizard);
    QFETCH(QVariant, nextPage);
    QFETCH(bool, opens);
    QFETCH(int, page);
    QFETCH(bool, opensNextTime);
    TestAppDir dir;
    if (showWizard.isValid())
        Settings().setValue(SettingsKeys::WizardShowWizard, showWizard);
    if (nextPage.isValid())
        Settings().setValue(SettingsKeys::WizardNextPage, nextPage);

    {
        // This window lives only in the inner block, so it is gone before the second one is built.
        auto w = makeWindow();
        Wizard *wizard = openWizard(w.get());
        QCOMPARE(wizard != nullptr, opens);
        if (wizard) {
            QCOMPARE(wizard->currentId(), page);
            QCOMPARE(wizard->windowTitle(), QStringLiteral("First Start Wizard"));
            QVERIFY(!wizard->isModal());
        }
        // The start uses up the resume page, even the 9 that leads nowhere; otherwise the second
        // start would resume again.
        QVERIFY(!Settings().contains(SettingsKeys::WizardNextPage));
    }
    auto again = makeWindow();
    Wizard *wizard = openWizard(again.get());
    QCOMPARE(wizard != nullptr, opensNextTime);
    if (wizard)
        QCOMPARE(wizard->currentId(), 0);
}

// With the wizard turned off, the first check shows that none is open, so the one found later must
// come from the menu action.
void TestWizard::menuOpensWizard()
{
    TestAppDir dir;
    Settings().setValue(SettingsKeys::WizardShowWizard, false);
    auto w = makeWindow();
    QVERIFY(!openWizard(w.get()));
    QAction *act = action(w.get(), "startWizardAct");
    QVERIFY(act->isEnabled());
    act->trigger();
    Wizard *first = openWizard(w.get());
    QVERIFY(first);
    QCOMPARE(first->currentId(), int(Wizard::Page_Intro));
    // The parent matters for the count below too: findChildren sees just the wizards that belong
    // to this window.
    QCOMPARE(first->parentWidget(), static_cast<QWidget *>(w.get()));
    // Each call makes another one.
    first->next();
    act->trigger();
    // Two children mean that the second call neither reused the first wizard, which had moved on
    // by a page, nor replaced it.
    QCOMPARE(w->findChildren<Wizard *>().size(), 2);
}

// Steps are played from left to right and the number is the page id reached: 0 intro, 1 choose, 5
// conclusion, with the linked pages 2 to 4 between them.
void TestWizard::pageFlow_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("page");
    const QString next = QStringLiteral("next");
    const QString back = QStringLiteral("back");
    QTest::newRow("intro, Next: choose") << QStringList{next} << 1;
    QTest::newRow("choose, Next without a link: conclusion") << QStringList{next, next} << 5;
    QTest::newRow("conclusion, Back: choose") << QStringList{next, next, back} << 1;
    QTest::newRow("link: key generation") << QStringList{next, "link0"} << 4;
    QTest::newRow("link: import from GnuPG") << QStringList{next, "link1"} << 3;
    QTest::newRow("link: import from an older installation") << QStringList{next, "link2"} << 2;
    // Back follows the pages visited, not the ids: from 3 it returns to 1, not to 2.
    QTest::newRow("linked page, Back: choose") << QStringList{next, "link1", back} << 1;
    // Linked pages do not lead into each other: from 2, Next goes to 5 and not to 3.
    QTest::newRow("linked page, Next: conclusion") << QStringList{next, "link2", next} << 5;
    QTest::newRow("key generation cancelled: conclusion") << QStringList{next, "link0", "keygen"} << 5;
}

void TestWizard::pageFlow()
{
    QFETCH(QStringList, steps);
    QFETCH(int, page);
    TestAppDir dir;
    auto w = makeWindow();
    Wizard *wizard = openWizard(w.get());
    QVERIFY(wizard);
    for (const QString &step : steps) {
        if (step == QLatin1String("next")) {
            // click() does nothing on a disabled button, so a button in the wrong state shows up
            // as a wrong page at the end.
            wizard->button(QWizard::NextButton)->click();
        } else if (step == QLatin1String("back")) {
            wizard->button(QWizard::BackButton)->click();
        } else if (step.startsWith(QLatin1String("link"))) {
            // The digits after the four letters are the label index: "link2" gives 2.
            QVERIFY(followLink(wizard, step.mid(4).toInt()));
        } else if (step == QLatin1String("keygen")) {
            bool seen = false;
            // The handler has to be in place before the click, because seen is checked as soon as
            // the click returns. It turns down widgets other than the key generation dialog by
            // returning false.
            TestSupport::onNextModal([&seen](QWidget *m) {
                auto *dialog = qobject_cast<KeyGenDialog *>(m);
                if (!dialog)
                    return false;
                seen = true;
                dialog->reject();
                return true;
            });
            wizard->currentPage()->findChild<QAbstractButton *>(QStringLiteral("createKeyButton"))->click();
            QVERIFY(seen);
        }
    }
    QCOMPARE(wizard->currentId(), page);
}

void TestWizard::finishOrCancel_data()
{
    QTest::addColumn<bool>("finish");
    QTest::addColumn<bool>("openHelp");
    QTest::addColumn<bool>("dontShowAgain");
    QTest::addColumn<bool>("helpOpened");
    QTest::addColumn<bool>("opensNextTime");
    QTest::newRow("Finish, both boxes ticked") << true << true << true << true << false;
    QTest::newRow("Finish, \"Dont show\" cleared") << true << true << false << true << true;
    QTest::newRow("Finish, help cleared") << true << false << true << false << false;
    // Both boxes stay ticked here, so the row shows that Cancel ignores them: no help tab opens
    // and the wizard comes back next time.
    QTest::newRow("Cancel") << false << true << true << false << true;
}

void TestWizard::finishOrCancel()
{
    QFETCH(bool, finish);
    QFETCH(bool, openHelp);
    QFETCH(bool, dontShowAgain);
    QFETCH(bool, helpOpened);
    QFETCH(bool, opensNextTime);
    TestAppDir dir;
    {
        auto w = makeWindow();
        Wizard *wizard = openWizard(w.get());
        QVERIFY(wizard);
        // Two steps lead from the intro over the choose page to the conclusion, 0 to 1 to 5, as no
        // link is followed.
        wizard->next();
        wizard->next();
        QCOMPARE(wizard->currentId(), int(Wizard::Page_Conclusion));
        auto *helpBox = wizard->currentPage()->findChild<QCheckBox *>(QStringLiteral("openHelpCheckBox"));
        auto *dontShowBox = wizard->currentPage()->findChild<QCheckBox *>(QStringLiteral("dontShowWizardCheckBox"));
        // The defaults are checked before the row's values overwrite them.
        QVERIFY(helpBox->isChecked() && dontShowBox->isChecked());
        helpBox->setChecked(openHelp);
        dontShowBox->setChecked(dontShowAgain);

        // Counted beforehand, so the check does not depend on how many tabs a new window has.
        const int tabs = w->edit()->tabCount();
        wizard->button(finish ? QWizard::FinishButton : QWizard::CancelButton)->click();
        QVERIFY(!wizard->isVisible());
        QCOMPARE(w->edit()->tabCount(), tabs + (helpOpened ? 1 : 0));
        if (helpOpened) {
            const QUrl source = w->edit()->curHelpPage()->source();
            QCOMPARE(source.fileName(), QStringLiteral("docu.html"));
            QCOMPARE(source.fragment(), QStringLiteral("content"));
        }
        // Cancel stores nothing at all.
        QCOMPARE(Settings().contains(SettingsKeys::WizardShowWizard), finish);
    }
    // After Cancel the key is absent, which opens the wizard just as a stored true does; after
    // Finish the stored value decides.
    auto again = makeWindow();
    QCOMPARE(openWizard(again.get()) != nullptr, opensNextTime);
}

// Pages are fetched by their id, so the wizard does not have to walk to them; it stays on its
// start page while the links of other pages are followed.
void TestWizard::helpLinksOpenInMainWindow()
{
    TestAppDir dir;
    auto w = makeWindow();
    Wizard *wizard = openWizard(w.get());
    QVERIFY(wizard);
    const struct {
        int page;
        const char *target;
    } links[] = {{Wizard::Page_Intro, "docu_concepts.html"}, {Wizard::Page_GenKey, "docu_keygen.html#content"}};
    for (const auto &link : links) {
        QLabel *found = nullptr;
        // If several labels contain the target, the last one is taken.
        for (QLabel *label : wizard->page(link.page)->findChildren<QLabel *>()) {
            if (label->text().contains(QLatin1String(link.target)))
                found = label;
        }
        QVERIFY2(found, link.target);
        const int tabs = w->edit()->tabCount();
        emit found->linkActivated(QString::fromLatin1(link.target));
        QCOMPARE(w->edit()->tabCount(), tabs + 1);
        // Compares bare file names. For "docu_keygen.html#content" the left side drops the
        // fragment and the folders, the right side cuts at "#", and both give "docu_keygen.html".
        // A target without "#" is kept whole.
        QCOMPARE(w->edit()->curHelpPage()->source().toString(QUrl::RemoveFragment | QUrl::PreferLocalFile)
                     .section(QLatin1Char('/'), -1),
                 QString::fromLatin1(link.target).section(QLatin1Char('#'), 0, 0));
        QVERIFY(wizard->isVisible());
    }
}

void TestWizard::languageBox_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown"); // null: nothing selected
    QTest::newRow("absent: first entry") << QVariant() << QStringLiteral("System Default");
    QTest::newRow("empty: first entry") << QVariant(QString()) << QStringLiteral("System Default");
    // The name is taken from QLocale, as in "Deutsch (de)", so the test does not rely on the
    // spelling of one Qt version.
    QTest::newRow("German") << QVariant(QStringLiteral("de")) << QLocale(QStringLiteral("de")).nativeLanguageName() + QStringLiteral(" (de)");
    // QString() is null, which the test tells apart from a text by isNull().
    QTest::newRow("a code without translation: nothing selected") << QVariant(QStringLiteral("fr")) << QString();
}

void TestWizard::languageBox()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    TestAppDir dir;
    // The translations have to be there before the window, since the box is checked for the entry
    // they bring.
    QVERIFY(installGermanTranslations(dir));
    if (stored.isValid())
        Settings().setValue(SettingsKeys::IntLang, stored);
    auto w = makeWindow();
    Wizard *wizard = openWizard(w.get());
    QVERIFY(wizard);
    auto *box = wizard->page(Wizard::Page_Intro)->findChild<QComboBox *>(QStringLiteral("langSelectBox"));
    QVERIFY(box);
    // The default and German: the toolkit's own qt_linux_de.qm must not add a third entry.
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->itemText(0), QStringLiteral("System Default"));
    if (shown.isNull())
        QCOMPARE(box->currentIndex(), -1);
    else
        QCOMPARE(box->currentText(), shown);
    // Building the page asked for no restart.
    QVERIFY(!Settings().contains(SettingsKeys::WizardNextPage));
    // An absent key reads back as an invalid QVariant, equal to the stored value of the first row.
    // So filling the box, even with no match for "fr", must not write a language.
    QCOMPARE(Settings().value(SettingsKeys::IntLang), stored);
}

void TestWizard::languageChangeRebuildsWindow_data()
{
    QTest::addColumn<bool>("modified");
    // The 0 of the first row is a filler: no question is armed without a modified tab.
    QTest::addColumn<int>("answer"); // to the question about the modified tab
    QTest::addColumn<bool>("rebuilt");
    QTest::newRow("nothing unsaved") << false << 0 << true;
    QTest::newRow("modified tab discarded") << true << int(QMessageBox::Discard) << true;
    QTest::newRow("modified tab kept") << true << int(QMessageBox::Cancel) << false;
}

// The first window changes the language. If that leads to a restart, the loop calls the lambda
// again and the second window notes what it shows. The notes go into locals out here because they
// are compared after the loop has returned.
void TestWizard::languageChangeRebuildsWindow()
{
    QFETCH(bool, modified);
    QFETCH(int, answer);
    QFETCH(bool, rebuilt);
    TestAppDir dir;
    QVERIFY(installGermanTranslations(dir));

    int built = 0;
    QString titleAfter, pageTitleAfter, menuAfter;
    // -2 is no page id and also differs from QWizard's -1 for "no current page", so a second
    // window without a wizard is noticed. In the same way nextPageLeft starts as true and fails
    // unless it is read.
    int pageAfter = -2;
    bool nextPageLeft = true;
    TestSupport::SeenBox question;
    const int code = Startup::runRestartLoop(*qApp, [&]() -> QWidget * {
        ++built;
        auto *w = new MainWindow({QStringLiteral("zorvane")});
        // A zero timer fires once the event loop runs, after the window has been handed back. w is
        // captured by value because the local pointer ends with the outer lambda, and as the
        // timer's context it cancels the call if the window goes first.
        QTimer::singleShot(0, w, [&, w] {
            Wizard *wizard = openWizard(w);
            if (built == 1 && wizard) {
                if (modified)
                    w->edit()->curTextPage()->insertPlainText(QStringLiteral("unsaved"));
                // Armed before the box changes, as the change itself brings up the question.
                if (modified)
                    TestSupport::answerMessageBox(QMessageBox::StandardButton(answer), &question);
                auto *box = wizard->currentPage()->findChild<QComboBox *>(QStringLiteral("langSelectBox"));
                box->setCurrentIndex(box->findText(QStringLiteral("(de)"), Qt::MatchEndsWith));
                // With the tab kept there is no second window to end the loop, so the first one
                // has to do it.
                if (!rebuilt) {
                    nextPageLeft = Settings().contains(SettingsKeys::WizardNextPage);
                    QCoreApplication::exit(3);
                }
                return;
            }
            // Reached by the second window, where built is 2.
            if (wizard) {
                titleAfter = wizard->windowTitle();
                pageAfter = wizard->currentId();
                pageTitleAfter = wizard->currentPage()->title();
            }
            menuAfter = w->menuBar()->actions().first()->text();
            nextPageLeft = Settings().contains(SettingsKeys::WizardNextPage);
            QCoreApplication::exit(3);
        });
        return w;
    });
    QCOMPARE(code, 3);
    QCOMPARE(question.seen, modified);
    // Holds for the kept tab as well: the choice is stored even when the restart is refused.
    QCOMPARE(Settings().value(SettingsKeys::IntLang).toString(), QStringLiteral("de"));
    // A resume page left over from a refused restart would open the wizard at the next start.
    QVERIFY(!nextPageLeft);
    QCOMPARE(built, rebuilt ? 2 : 1);
    if (rebuilt) {
        QCOMPARE(pageAfter, int(Wizard::Page_Intro));
        QCOMPARE(titleAfter, QStringLiteral("Assistent für den ersten Start"));
        QCOMPARE(pageTitleAfter, QStringLiteral("Erste Schritte..."));
        QCOMPARE(menuAfter, QStringLiteral("&Datei"));
    }
}

// The tests need widgets and qApp, so the main made here creates a QApplication. The moc file is
// included because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestWizard)
#include "tst_wizard.moc"
