// PGP/MIME through the main window: messages written by Python's email package
// (tests/fixtures/mime), encrypted with gpg and decrypted with the Decrypt action, give their
// text in the editor and their attachments in the dock, from where they are saved and opened.
#include "mainwindowhelpers.h"

#include "core/settings.h"
#include "ui/attachments/attachments.h"

#include <QDesktopServices>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QtTest>

using namespace MwTest;

namespace {

// Serves both as the input to encrypt and as the expected bytes of a saved attachment.
QByteArray fixture(const QString &name)
{
    return TestSupport::readFixture(QStringLiteral("mime/") + name);
}

// An unreadable file gives an empty array, so comparing it with a fixture that has content fails.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QIcon has no comparison of its own, so icons are compared by their pixels at one fixed size.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage();
}

// Takes the place of the desktop's file opener. QDesktopServices calls open() by name through the
// meta-object, so it has to stay a slot. The handler must be unset before the catcher goes out of
// scope.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

// Null while the window has no dock, which several tests check for.
QDockWidget *dock(const MainWindow *w)
{
    return w->findChild<QDockWidget *>(QStringLiteral("AttachmentDock"));
}

Attachments *attachments(const MainWindow *w)
{
    return w->findChild<Attachments *>();
}

// Needs an existing Attachments widget, as the result of the lookup is used without a check.
QTableView *table(const MainWindow *w)
{
    return attachments(w)->findChild<QTableView *>();
}

void selectRow(const MainWindow *w, int row)
{
    table(w)->selectRow(row);
}

// Finds the menu by its English title with the mnemonic, so the window has to run untranslated.
// The list is empty if there is no such menu.
QStringList viewMenu(const MainWindow *w)
{
    QStringList out;
    for (QAction *menu : w->menuBar()->actions()) {
        if (menu->text() == QLatin1String("&View")) {
            for (const QAction *act : menu->menu()->actions())
                out << act->text();
        }
    }
    return out;
}

// Answers the next save dialog with PATH and notes the name it proposed.
void answerSaveDialog(const QString &path, QString *proposed)
{
    // Has to be armed before the call that opens the dialog, since that call returns only after
    // the dialog has closed. The name is written through the pointer at that moment, so the
    // caller's string must still exist.
    TestSupport::onNextModal([path, proposed](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        // Some other modal widget is turned down here, and the proposed name stays as it was.
        if (!dialog)
            return false;
        *proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        return TestSupport::typeIntoFileDialog(dialog, path);
    });
}

// The texts of the next popup menu's actions; the menu is closed without a choice.
QStringList contextMenuOf(QWidget *widget)
{
    QStringList seen;
    bool done = false;
    // A menu run with exec() blocks inside sendEvent() below, so only a timer firing in the menu's
    // own event loop can read and close it. Everything captured by reference is local to this
    // function, and so is the timer, so no callback can outlive it.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (const QAction *act : menu->actions())
                seen << act->text();
            menu->close();
            done = true;
            poll.stop();
        }
    });
    poll.start();
    // The event needs both positions: the one inside the widget and the same point in screen
    // coordinates, where the menu would open.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), widget->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(widget, &event);
    // Tells a missing menu from one without entries, which would give an empty list.
    if (!done)
        seen << QStringLiteral("(no menu)");
    return seen;
}

} // namespace

// init() and cleanup() run around each data row, so every row starts with a new application
// directory, new keys and no window. Tests write their settings first, then call decryptFixture(),
// which creates the window on first use, and then look at the editor, the dock and the table.
class TestAttachments : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void decryptedMessage_data();
    void decryptedMessage();
    void parseMimeOffShowsRaw();
    void quotedPrintableSinglePart_data();
    void quotedPrintableSinglePart();
    void messagesAccumulate();
    void contextMenu_data();
    void contextMenu();
    void nothingSelectedDoesNothing();
    void hostileNamesStayInFolder();
    void noProgramToOpenWarns();
    void saveFailureWarns();
    void dockFollowsSetting();
    void folderWatchIdleWhileOff();

private:
    // Encrypts fixture NAME to Alice and decrypts it in the window.
    void decryptFixture(const QString &name);

    // Declared before the window so that, if both are destroyed with the object, the window goes
    // first and its directory is still there.
    std::unique_ptr<TestAppDir> m_dir;
    std::unique_ptr<MainWindow> m_w;
};

void TestAttachments::initTestCase()
{
#ifdef ZORVANE_HAVE_PICTURES
    // Registers the icons by hand, which Qt needs when a resource is linked in from a static
    // library.
    Q_INIT_RESOURCE(zorvane);
#endif
}

void TestAttachments::init()
{
    m_dir = std::make_unique<TestAppDir>();
    QVERIFY(importAliceBobCarol(*m_dir));
}

void TestAttachments::cleanup()
{
    // Same order as for the members: the window goes before the directory it works in.
    m_w.reset();
    m_dir.reset();
}

void TestAttachments::decryptFixture(const QString &name)
{
    // Starts as a failure, so a gpg run that never sets the code is not taken for success.
    int code = -1;
    const QByteArray armour =
        m_dir->gpg({"--armor", "--trust-model", "always", "-r", AliceId, "--encrypt"}, fixture(name), &code);
    QCOMPARE(code, 0);
    // A second call in the same test reuses the window, which is how messagesAccumulate() gets two
    // messages into one attachment list.
    if (!m_w)
        m_w = makeWindow();
    // ASCII armour holds only ASCII, so the conversion loses nothing.
    setText(m_w.get(), QString::fromLatin1(armour));
    action(m_w.get(), "decryptAct")->trigger();
}

void TestAttachments::decryptedMessage_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    // Per row: the name shown, the type, the icon, and the original file.
    QTest::addColumn<QStringList>("names");
    // The four lists run in parallel: entry n of each describes table row n.
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QStringList>("icons");
    QTest::addColumn<QStringList>("originals");

    const QString pdf = QStringLiteral(":/mimetypes/application-pdf.png");
    const QString image = QStringLiteral(":/mimetypes/image-x-generic.png");
    // Expected for the types without a picture of their own here: calendar, HTML and the
    // signature.
    const QString unknown = QStringLiteral(":/mimetypes/unknown.png");
    // Shared by the first two rows, so a message with CR LF line ends has to give the same text in
    // the editor as one with plain LF.
    const QString text = "Hello,\n\nthe report and a photo are attached.\n\nAnna\n";

    QTest::newRow("text, pdf and jpeg")
        << "text_pdf_jpeg.eml" << text << QStringList{"\"report.pdf\"", "\"photo.jpg\""}
        << QStringList{"application/pdf", "image/jpeg"} << QStringList{pdf, image}
        << QStringList{"report.pdf", "photo.jpg"};
    QTest::newRow("CR LF line ends")
        << "crlf.eml" << text << QStringList{"\"report.pdf\"", "\"photo.jpg\""}
        << QStringList{"application/pdf", "image/jpeg"} << QStringList{pdf, image}
        << QStringList{"report.pdf", "photo.jpg"};
    // The empty lists mean no attachments, so the dock has to stay hidden.
    QTest::newRow("utf-8 and iso-8859-1")
        << "charsets.eml" << QString::fromUtf8("Grüße aus München – äöü ÄÖÜ ß €\n\nSchöne Grüße, Jürgen\n")
        << QStringList{} << QStringList{} << QStringList{} << QStringList{};
    // The editor gets only the plain copy of the alternative, and the two remaining files are
    // listed.
    QTest::newRow("alternative with html inside mixed")
        << "alternative.eml" << "This is the plain text copy.\n" << QStringList{"\"invite.ics\"", "\"notes.html\""}
        << QStringList{"text/calendar", "text/html"} << QStringList{unknown, unknown}
        << QStringList{"invite.ics", "notes.html"};
    // The detached signature is not dropped but listed as an attachment like any other.
    QTest::newRow("signed then encrypted")
        << "signed.eml" << "Signed and then encrypted.\n" << QStringList{"\"signature.asc\""}
        << QStringList{"application/pgp-signature"} << QStringList{unknown} << QStringList{"signature.asc"};
}

void TestAttachments::decryptedMessage()
{
    QFETCH(QString, message);
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QFETCH(QStringList, types);
    QFETCH(QStringList, icons);
    QFETCH(QStringList, originals);

    Settings().setValue(SettingsKeys::MimeParseMime, true);
    decryptFixture(message);
    // Qualified because the local variable text, fetched above, hides the helper function of the
    // same name.
    QCOMPARE(MwTest::text(m_w.get()), text);

    QVERIFY(dock(m_w.get()));
    // With MIME parsing on the dock exists even for a message without attachments; only its
    // visibility depends on them.
    QCOMPARE(dock(m_w.get())->isVisible(), !names.isEmpty());
    const QAbstractItemModel *model = table(m_w.get())->model();
    QCOMPARE(model->rowCount(), names.size());
    for (int row = 0; row < names.size(); ++row) {
        // The table shows the name in quotes, while the save dialog below has to propose it
        // without them.
        QCOMPARE(model->index(row, 0).data().toString(), names.at(row));
        QCOMPARE(model->index(row, 1).data().toString(), types.at(row));
        QCOMPARE(iconImage(qvariant_cast<QIcon>(model->index(row, 0).data(Qt::DecorationRole))),
                 iconImage(QIcon(icons.at(row))));

        // A different name per row, and not the proposed one, so the test shows that the user's
        // choice decides where the file goes.
        const QString target = m_dir->file(QStringLiteral("saved-%1").arg(row));
        QString proposed;
        answerSaveDialog(target, &proposed);
        // saveFile() acts on the selected row, so the row is selected first.
        selectRow(m_w.get(), row);
        attachments(m_w.get())->saveFile();
        QCOMPARE(proposed, originals.at(row));
        QCOMPARE(readFile(target), fixture(originals.at(row)));
        // Qt keeps each class of user in its own hex digit: owner, user, group, other. Read is 4
        // and write is 2, so the expected value is 0x6600 and any right for group or others makes
        // the comparison fail.
        QCOMPARE(QFile::permissions(target) & 0x7777,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    }
}

void TestAttachments::parseMimeOffShowsRaw()
{
    // Written before the window is created, which then has neither a dock nor an entry for it in
    // the View menu.
    Settings().setValue(SettingsKeys::MimeParseMime, false);
    decryptFixture(QStringLiteral("text_pdf_jpeg.eml"));
    QCOMPARE(text(m_w.get()), QString::fromUtf8(fixture("text_pdf_jpeg.eml")));
    QVERIFY(!dock(m_w.get()));
    QVERIFY(!viewMenu(m_w.get()).contains(QStringLiteral("Attached files:")));
}

void TestAttachments::quotedPrintableSinglePart_data()
{
    QTest::addColumn<bool>("parseQP");
    QTest::addColumn<QString>("text");
    // The whole message is decoded, header lines too: the "=" before a quote goes.
    const QString head = "Content-Type: text/plain; charset\"utf-8\"\nContent-Transfer-Encoding: quoted-printable\n\n";
    // Quoted-printable writes a literal equals sign as =3D, so the "=" between the words shows
    // that escapes are decoded, and the long line shows that soft line breaks are joined again.
    QTest::newRow("on") << true
                        << head + QString::fromUtf8("Grüße = Grüße, a line long enough to need a soft line break in "
                                                    "quoted-printable, which breaks at 76 columns.\n");
    // With decoding off the message appears exactly as it was encrypted, with header and escapes.
    QTest::newRow("off") << false << QString::fromUtf8(fixture("qp_single.eml"));
}

void TestAttachments::quotedPrintableSinglePart()
{
    QFETCH(bool, parseQP);
    QFETCH(QString, text);
    // Whether multiparts are split does not matter for a single part.
    Settings().setValue(SettingsKeys::MimeParseMime, true);
    Settings().setValue(SettingsKeys::MimeParseQP, parseQP);
    decryptFixture(QStringLiteral("qp_single.eml"));
    QCOMPARE(MwTest::text(m_w.get()), text);
    // Parsing is on, so the dock exists and can be asked directly; a single text part leaves it
    // hidden.
    QVERIFY(!dock(m_w.get())->isVisible());
}

void TestAttachments::messagesAccumulate()
{
    Settings().setValue(SettingsKeys::MimeParseMime, true);
    decryptFixture(QStringLiteral("text_pdf_jpeg.eml"));
    decryptFixture(QStringLiteral("signed.eml"));
    QCOMPARE(text(m_w.get()), QStringLiteral("Signed and then encrypted.\n"));
    const QAbstractItemModel *model = table(m_w.get())->model();
    // The second message replaces the text in the editor but adds to the table: two attachments
    // from the first and one from the second make three, so the signature is at index 2.
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->index(2, 1).data().toString(), QStringLiteral("application/pgp-signature"));
}

void TestAttachments::contextMenu_data()
{
    // A QVariant rather than a bool, so that an invalid value can stand for a setting that was
    // never written and the default is tested too.
    QTest::addColumn<QVariant>("openAttachment");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("absent") << QVariant() << QStringList{"Save File"};
    QTest::newRow("off") << QVariant(false) << QStringList{"Save File"};
    QTest::newRow("on") << QVariant(true) << QStringList{"Save File", "Open File"};
}

void TestAttachments::contextMenu()
{
    QFETCH(QVariant, openAttachment);
    QFETCH(QStringList, entries);
    Settings().setValue(SettingsKeys::MimeParseMime, true);
    decryptFixture(QStringLiteral("text_pdf_jpeg.eml"));
    // Nothing has written the setting yet in this row's new directory, so the first menu has to
    // show the default.
    QCOMPARE(contextMenuOf(attachments(m_w.get())), QStringList{"Save File"});

    // Read at each right click.
    if (openAttachment.isValid())
        Settings().setValue(SettingsKeys::MimeOpenAttachment, openAttachment);
    QCOMPARE(contextMenuOf(attachments(m_w.get())), entries);
}

void TestAttachments::nothingSelectedDoesNothing()
{
    Settings().setValue(SettingsKeys::MimeParseMime, true);
    Settings().setValue(SettingsKeys::MimeOpenAttachment, true);
    decryptFixture(QStringLiteral("text_pdf_jpeg.eml"));
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    bool dialog = false;
    // The assignment is also the return value, so the callback notes that a dialog appeared and
    // returns true.
    auto armed = armWhile([&dialog](QWidget *) { return dialog = true; });

    // Makes sure that no row is selected, whatever the decryption left behind.
    table(m_w.get())->clearSelection();
    attachments(m_w.get())->saveFile();
    attachments(m_w.get())->openFile();
    // Gives a dialog that opens late the time to appear before the callback is disarmed.
    QTest::qWait(100);
    *armed = false;
    // Done before the checks, because a failing QVERIFY returns at once and would leave the
    // handler pointing at a destroyed catcher.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    QVERIFY(!dialog);
    QVERIFY(catcher.urls.isEmpty());
    // entryList() is also empty for a folder that does not exist, so this holds whether or not the
    // folder was created.
    QCOMPARE(QDir(m_dir->file(QStringLiteral("attachments"))).entryList(QDir::Files).size(), 0);
}

void TestAttachments::hostileNamesStayInFolder()
{
    Settings().setValue(SettingsKeys::MimeParseMime, true);
    Settings().setValue(SettingsKeys::MimeOpenAttachment, true);
    decryptFixture(QStringLiteral("hostile.eml"));
    QCOMPARE(table(m_w.get())->model()->rowCount(), 3);

    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    const QString folder = m_dir->file(QStringLiteral("attachments"));
    // The names expected on disk, in the order of the table rows. The same order is used for the
    // caught URLs below.
    const QStringList names{"x.sh", "passwd", "attachment3.pdf"};
    for (int row = 0; row < 3; ++row) {
        selectRow(m_w.get(), row);
        // Opening writes the attachment into the folder first and then hands its URL to the
        // handler, so both the files and the URLs can be checked afterwards.
        attachments(m_w.get())->openFile();
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    // Sorted by name, so the result does not depend on the order in which the files were written.
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), QStringList({"attachment3.pdf", "passwd", "x.sh"}));
    // The mask leaves out the owner digit, which gives 0x0700 for the folder. The files below have
    // to come to 0x0600, so not even x.sh may be executable.
    QCOMPARE(QFile::permissions(folder) & 0x0777,
             QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    QCOMPARE(catcher.urls.size(), 3);
    for (int row = 0; row < 3; ++row) {
        const QString path = folder + QLatin1Char('/') + names.at(row);
        QCOMPARE(catcher.urls.at(row), QUrl::fromLocalFile(path));
        QCOMPARE(QFile::permissions(path) & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
    }
    QCOMPARE(readFile(folder + QStringLiteral("/attachment3.pdf")), fixture("report.pdf"));
    QCOMPARE(readFile(folder + QStringLiteral("/x.sh")), QByteArray("#!/bin/sh\necho owned\n"));
    // The directory above the attachment folder must not have received the script.
    QVERIFY(!QFile::exists(m_dir->file(QStringLiteral("x.sh"))));
}

// Without any program for the file (no desktop, no handler) the user learns where it lies.
void TestAttachments::noProgramToOpenWarns()
{
    Settings().setValue(SettingsKeys::MimeParseMime, true);
    Settings().setValue(SettingsKeys::MimeOpenAttachment, true);
    decryptFixture(QStringLiteral("text_pdf_jpeg.eml"));
    selectRow(m_w.get(), 0);
    const QByteArray path = qgetenv("PATH");
    // With an empty PATH no opener program can be found by name, and this test installs no URL
    // handler, so opening has to fail.
    qputenv("PATH", QByteArray());
    TestSupport::SeenBox seen;
    // Armed before openFile(), which does not return until the message box has been answered.
    TestSupport::answerMessageBox(QMessageBox::Ok, &seen);
    attachments(m_w.get())->openFile();
    // Restored before the checks, so that a failure here does not leave later tests without gpg.
    qputenv("PATH", path);

    QCOMPARE(seen.title, QStringLiteral("File"));
    const QString saved = m_dir->file(QStringLiteral("attachments"));
    // Only the folder and the slash after it are compared; the count below shows that exactly one
    // file was kept although it could not be opened.
    QVERIFY2(seen.text.startsWith(QStringLiteral("No program could be started to open the file. It was saved as ")
                                  + saved + QLatin1Char('/')),
             qPrintable(seen.text));
    QCOMPARE(QDir(saved).entryList(QDir::Files).size(), 1);
}

void TestAttachments::saveFailureWarns()
{
    Settings().setValue(SettingsKeys::MimeParseMime, true);
    decryptFixture(QStringLiteral("text_pdf_jpeg.eml"));
    // The parent folder does not exist, so the write fails after the dialog has accepted the name.
    const QString target = m_dir->file(QStringLiteral("no-such-folder/report.pdf"));
    QString proposed;
    answerSaveDialog(target, &proposed);
    TestSupport::SeenBox box;
    // Both answers are armed before saveFile(), because the file dialog and then the warning open
    // within that one call.
    TestSupport::answerMessageBox(QMessageBox::Ok, &box);
    selectRow(m_w.get(), 0);
    attachments(m_w.get())->saveFile();
    QVERIFY(box.seen);
    QCOMPARE(box.title, QStringLiteral("File"));
    // The second line holds the reason for the failure, which is not compared.
    QVERIFY2(box.text.startsWith(QStringLiteral("Cannot write file %1:\n").arg(target)), qPrintable(box.text));
    QVERIFY(!QFile::exists(target));
}

void TestAttachments::dockFollowsSetting()
{
    m_w = makeWindow();
    // The new directory has no setting for MIME parsing, and the default is no dock.
    QVERIFY(!dock(m_w.get()));

    // What the settings dialog does when it closes with mime/parseMime on, then off.
    m_w->createAttachmentDock();
    // The second call is deliberate: it must not add another entry to the View menu, as the count
    // of 1 below checks.
    m_w->createAttachmentDock();
    QDockWidget *d = dock(m_w.get());
    QVERIFY(d);
    QVERIFY(!d->isVisible());
    QCOMPARE(d->windowTitle(), QStringLiteral("Attached files:"));
    QCOMPARE(m_w->dockWidgetArea(d), Qt::BottomDockWidgetArea);
    QCOMPARE(d->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    QCOMPARE(viewMenu(m_w.get()).count(QStringLiteral("Attached files:")), 1);

    // A QPointer turns null when the object is deleted, so it can follow the old dock after the
    // window has closed it.
    QPointer<QDockWidget> old = d;
    m_w->closeAttachmentDock();
    QVERIFY(!viewMenu(m_w.get()).contains(QStringLiteral("Attached files:")));
    m_w->createAttachmentDock();
    QCOMPARE(viewMenu(m_w.get()).count(QStringLiteral("Attached files:")), 1);
    // The old dock may be deleted only once the event loop runs, so the check waits for it. From
    // then on the lookup by object name can find only the new dock.
    QTRY_VERIFY(old.isNull());
    QVERIFY(dock(m_w.get()));
    QCOMPARE(table(m_w.get())->model()->rowCount(), 0);

    // The toggle shows the dock.
    dock(m_w.get())->toggleViewAction()->trigger();
    QVERIFY(dock(m_w.get())->isVisible());
}

void TestAttachments::folderWatchIdleWhileOff()
{
    Settings().setValue(SettingsKeys::MimeParseMime, true);
    // The folder and its file are made before the window, so the first check has one file to
    // report.
    QDir(m_dir->path()).mkpath(QStringLiteral("attachments"));
    QFile f(m_dir->file(QStringLiteral("attachments/a.pdf")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    m_w = makeWindow();
    auto *icon = m_w->findChild<QLabel *>(QStringLiteral("statusBarIcon"));
    // Called by name through the meta-object, which also reaches a slot that is not public. A
    // wrong name makes invokeMethod() return false.
    QVERIFY(QMetaObject::invokeMethod(m_w.get(), "checkAttachmentFolder"));
    QVERIFY(icon->isVisible());

    // Turned off: the icon keeps its state whatever the folder holds.
    Settings().setValue(SettingsKeys::MimeParseMime, false);
    // With the file gone, a check that still ran would have no file to report, so a visible icon
    // shows that it did nothing.
    QVERIFY(QFile::remove(f.fileName()));
    QVERIFY(QMetaObject::invokeMethod(m_w.get(), "checkAttachmentFolder"));
    QVERIFY(icon->isVisible());
    // The count in the tip is still the old one, though the folder is empty by now.
    QCOMPARE(icon->statusTip(), QStringLiteral("There is one unencrypted file in attachment folder"));
}

// The window needs a QApplication, which this macro creates.
QTEST_MAIN(TestAttachments)
#include "tst_attachments.moc"
