/*
 * Drives the settings dialog through its real widgets and checks both what it shows and what it
 * leaves in the settings store. A test sets up a TestAppDir, fills the store and, where languages
 * matter, the ts folder, then hands runDialog a callback that inspects the widgets and presses OK
 * or Cancel. Once the dialog has closed, the test reads the store again. The tables name widgets
 * and keys as plain strings, which child, stored and contains resolve at run time, so renaming an
 * object or a key means changing the rows too.
 */
#include "testsupport.h"

#include "core/appdir.h"
#include "core/settings.h"
#include "ui/settings/settingsdialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

#include <functional>

namespace {

using Hash = QHash<QString, QString>;

// The order matters: the first entry is also the default server, so the combo box opens at index
// 0, and other tests refer to entries by position.
const QStringList Servers{QStringLiteral("http://one.example"), QStringLiteral("http://two.example"),
                          QStringLiteral("http://three.example")};

// What the main window leaves in the store at its first start.
void storeServers()
{
    Settings s;
    s.setValue(SettingsKeys::KeyServerList, Servers);
    s.setValue(SettingsKeys::DefaultKeyServer, Servers.first());
}

// Opens the dialog and lets ACT look at it and close it; returns once it has closed.
void runDialog(const std::function<void(SettingsDialog *)> &act)
{
    bool handled = false;
    // The handler has to be registered before the dialog is built, because constructing it already
    // runs it modally: no exec call follows, and handled is checked directly after the
    // constructor.
    TestSupport::onNextModal([&](QWidget *w) {
        auto *dialog = qobject_cast<SettingsDialog *>(w);
        // Another modal widget is turned down, so act only ever receives a SettingsDialog.
        if (!dialog)
            return false;
        act(dialog);
        handled = true;
        // A failed QCOMPARE or QVERIFY inside act returns from act alone, before its closing
        // press. Rejecting a dialog that is still visible lets the constructor return, so the
        // failure is reported and the test does not hang.
        if (dialog->isVisible())
            dialog->reject();
        return true;
    });
    SettingsDialog dialog(nullptr);
    // If the handler never ran, the checks inside act never ran either; without this line such a
    // test could pass having looked at nothing.
    QVERIFY(handled);
}

// Clicks the real button, so the dialog's own accept or reject path runs. The standard button
// asked for must exist in the box, as the result of button() is used directly.
void press(SettingsDialog *dialog, QDialogButtonBox::StandardButton which)
{
    dialog->findChild<QDialogButtonBox *>()->button(which)->click();
}

// Looks a widget up by type and object name. A miss gives null after a warning naming the widget,
// which tells the reader of the log which name no longer fits.
template<typename T>
T *child(QWidget *dialog, const QString &name)
{
    T *w = dialog->findChild<T *>(name);
    if (!w)
        qWarning("no widget %s", qPrintable(name));
    return w;
}

// Reads a key given as text through a fresh Settings object. The Latin-1 copy is a named local
// because the key is built from a pointer into it, and those bytes must outlive the call.
QVariant stored(const QString &name)
{
    const QByteArray latin = name.toLatin1();
    return Settings().value(SettingsKey{latin.constData()});
}

// Tells an absent key from one stored with an empty or false value, a difference that stored()
// alone would not make plain.
bool contains(const QString &name)
{
    const QByteArray latin = name.toLatin1();
    return Settings().contains(SettingsKey{latin.constData()});
}

// Creates the ts folder and one file per name in it. The content is a dummy, since the tests
// depend on the file names alone.
void placeTranslations(const TestAppDir &dir, const QStringList &files)
{
    QDir(dir.path()).mkpath(QStringLiteral("ts"));
    for (const QString &name : files) {
        QFile f(dir.file(QStringLiteral("ts/") + name));
        f.open(QIODevice::WriteOnly);
        f.write("not read, only listed");
    }
}

} // namespace

// QtTest finds the private slots by itself and runs a slot once for each row of the slot with the
// same name plus _data. Each test function declares its own TestAppDir before touching settings or
// translations, and the checks for absent keys count on that directory starting with an empty
// store.
class TestSettingsDialog : public QObject
{
    Q_OBJECT
private slots:
    void listLanguages_data();
    void listLanguages();
    void tabsAndTitles();
    void emptyStoreOpening_data();
    void emptyStoreOpening();
    void okWithoutChangeWritesEveryKey_data();
    void okWithoutChangeWritesEveryKey();
    void cancelStoresNothing();
    void eachWidgetStoresItsKey_data();
    void eachWidgetStoresItsKey();
    void storedValueWithoutButton_data();
    void storedValueWithoutButton();
    void typedKeyserverIsStoredAndShownAgain();
    void storedLanguage_data();
    void storedLanguage();
};

void TestSettingsDialog::listLanguages_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<Hash>("expected");
    const QString system = QStringLiteral("System Default");
    // The empty code stands for the system language and is expected in every row, even with no ts
    // folder at all.
    QTest::newRow("no ts folder") << QStringList() << Hash{{QString(), system}};
    QTest::newRow("German alone") << QStringList{"zorvane_de.qm"}
                                  << Hash{{QString(), system}, {"de", QStringLiteral("Deutsch (de)")}};
    // Only zorvane_de.qm and zorvane_fr.qm count here: qt_linux_de.qm has another prefix and
    // zorvane_de.ts another suffix.
    QTest::newRow("German and French, toolkit files ignored")
        << QStringList{"zorvane_de.qm", "zorvane_fr.qm", "qt_linux_de.qm", "zorvane_de.ts"}
        << Hash{{QString(), system}, {"de", QStringLiteral("Deutsch (de)")},
                {"fr", QStringLiteral("français (fr)")}};
    // Cutting zorvane_pt_BR.qm at its first underscore leaves pt_BR; a cut at the last one would
    // leave only BR and lose the language.
    QTest::newRow("code with a country, cut at the first underscore")
        << QStringList{"zorvane_pt_BR.qm"} << Hash{{QString(), system}, {"pt_BR", QStringLiteral("português (pt_BR)")}};
}

void TestSettingsDialog::listLanguages()
{
    QFETCH(QStringList, files);
    // The Hash alias is needed here because QFETCH is a macro, and the comma in QHash<QString,
    // QString> would split its argument in two.
    QFETCH(Hash, expected);
    TestAppDir dir;
    // With no files the helper is skipped altogether, so the first row really runs without a ts
    // folder rather than with an empty one.
    if (!files.isEmpty())
        placeTranslations(dir, files);
    QCOMPARE(SettingsDialog::listLanguages(), expected);
}

void TestSettingsDialog::tabsAndTitles()
{
    TestAppDir dir;
    runDialog([](SettingsDialog *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Settings"));
        QVERIFY(dialog->isModal());
        auto *tabs = dialog->findChild<QTabWidget *>();
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i)
            titles << tabs->tabText(i);
        // The extra parentheses keep the commas of the braced list from being read as further
        // macro arguments.
        QCOMPARE(titles, (QStringList{"General", "Appearance", "PGP/Mime", "Keyserver", "Advanced"}));
        QStringList classes;
        for (int i = 0; i < tabs->count(); ++i)
            classes << QString::fromLatin1(tabs->widget(i)->metaObject()->className());
        // className() gives the tab's own name only if its class carries Q_OBJECT; otherwise the
        // name of the nearest base class that does would appear.
        QCOMPARE(classes, (QStringList{"GeneralTab", "AppearanceTab", "MimeTab", "KeyserverTab", "AdvancedTab"}));
        QStringList groups;
        const QList<QGroupBox *> boxes = tabs->widget(0)->findChildren<QGroupBox *>();
        for (QGroupBox *box : boxes)
            groups << box->title();
        QVERIFY(groups.contains(QStringLiteral("Confirm drag'n'drop key import")));
        QCOMPARE(groups.last(), QStringLiteral("Language"));
        press(dialog, QDialogButtonBox::Cancel);
    });
}

void TestSettingsDialog::emptyStoreOpening_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<bool>("checked");
    QTest::newRow("remember password") << "rememberPasswordCheckBox" << false;
    QTest::newRow("save checked keys") << "saveCheckedKeysCheckBox" << false;
    // This box has the opposite sense to its key: unchecked means drops are confirmed, so
    // general/confirmImportKeys is stored as true.
    QTest::newRow("drop without confirmation") << "importConfirmationCheckBox" << false;
    QTest::newRow("ASCII armor") << "armorCheckBox" << true;
    QTest::newRow("small") << "iconSizeButton1" << false;
    QTest::newRow("medium") << "iconSizeButton2" << true;
    QTest::newRow("large") << "iconSizeButton3" << false;
    QTest::newRow("just text") << "iconStyleButton1" << false;
    QTest::newRow("just icons") << "iconStyleButton2" << false;
    QTest::newRow("text and icons") << "iconStyleButton3" << true;
    QTest::newRow("window state") << "windowSizeCheckBox" << false;
    QTest::newRow("split PGP/MIME") << "mimeParseCheckBox" << false;
    QTest::newRow("open attachments") << "mimeOpenAttachmentCheckBox" << false;
    QTest::newRow("quoted printable") << "mimeQPCheckBox" << true;
    QTest::newRow("steganography") << "steganoCheckBox" << false;
}

void TestSettingsDialog::emptyStoreOpening()
{
    QFETCH(QString, widget);
    QFETCH(bool, checked);
    TestAppDir dir;
    placeTranslations(dir, {"zorvane_de.qm"});
    storeServers();
    runDialog([&](SettingsDialog *dialog) {
        auto *button = child<QAbstractButton>(dialog, widget);
        QVERIFY(button);
        QCOMPARE(button->isChecked(), checked);
        auto *lang = child<QComboBox>(dialog, "langSelectBox");
        QCOMPARE(lang->currentText(), QStringLiteral("System Default"));
        // One entry for the system default plus one for the single German file placed above.
        QCOMPARE(lang->count(), 2);
        auto *servers = child<QComboBox>(dialog, "keyServerComboBox");
        QStringList listed;
        for (int i = 0; i < servers->count(); ++i)
            listed << servers->itemText(i);
        QCOMPARE(listed, Servers);
        QCOMPARE(servers->currentIndex(), 0);
        press(dialog, QDialogButtonBox::Cancel);
    });
}

// The expected values are the opening states of emptyStoreOpening_data as they look in the store:
// the checked medium button becomes 24 by 24, and the checked third style button becomes 3.
void TestSettingsDialog::okWithoutChangeWritesEveryKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("remember password") << "general/rememberPassword" << QVariant(false);
    QTest::newRow("save checked keys") << "keys/keySave" << QVariant(false);
    QTest::newRow("confirm drops") << "general/confirmImportKeys" << QVariant(true);
    QTest::newRow("language") << "int/lang" << QVariant(QString());
    QTest::newRow("armor") << "fileencryption/armor" << QVariant(true);
    QTest::newRow("icon size") << "toolbar/iconsize" << QVariant(QSize(24, 24));
    QTest::newRow("icon style") << "toolbar/iconstyle" << QVariant(3);
    QTest::newRow("window state") << "window/windowSave" << QVariant(false);
    QTest::newRow("split PGP/MIME") << "mime/parseMime" << QVariant(false);
    QTest::newRow("quoted printable") << "mime/parseQP" << QVariant(true);
    QTest::newRow("open attachments") << "mime/openAttachment" << QVariant(false);
    QTest::newRow("default keyserver") << "keyserver/defaultKeyServer" << QVariant(Servers.first());
    QTest::newRow("steganography") << "advanced/steganography" << QVariant(false);
}

void TestSettingsDialog::okWithoutChangeWritesEveryKey()
{
    QFETCH(QString, key);
    QFETCH(QVariant, expected);
    TestAppDir dir;
    storeServers();
    // The key must be absent beforehand, so that finding it afterwards proves OK wrote it.
    // Keyserver keys are exempt because storeServers has already put them there.
    QVERIFY(key.startsWith(QLatin1String("keyserver")) || !contains(key));
    runDialog([](SettingsDialog *dialog) { press(dialog, QDialogButtonBox::Ok); });
    QVERIFY(contains(key));
    QVariant value = stored(key);
    // A value may come back from the store in another type than the one written, for instance as
    // text. Converting first makes the comparison about the value, and a value that cannot be
    // converted fails the row.
    QVERIFY(value.convert(expected.metaType()));
    QCOMPARE(value, expected);
    QCOMPARE(stored(QStringLiteral("keyserver/keyServerList")).toStringList(), Servers);
}

void TestSettingsDialog::cancelStoresNothing()
{
    TestAppDir dir;
    storeServers();
    Settings s;
    // The key list reveals keys the dialog might add, such as those for steganography and icon
    // size, which are not stored yet. It cannot reveal a changed value, so the default keyserver,
    // which exists already, is compared separately at the end.
    const QStringList before = s.allKeys();
    runDialog([](SettingsDialog *dialog) {
        child<QCheckBox>(dialog, "steganoCheckBox")->click();
        child<QRadioButton>(dialog, "iconSizeButton1")->click();
        child<QComboBox>(dialog, "keyServerComboBox")->setEditText(QStringLiteral("http://typed.example"));
        press(dialog, QDialogButtonBox::Cancel);
    });
    QCOMPARE(s.allKeys(), before);
    QCOMPARE(s.value(SettingsKeys::DefaultKeyServer).toString(), Servers.first());
}

// A plain widget name means one click; a name followed by a colon and a text means choosing that
// entry in a combo box. Clicking toggles a check box, so each expected value is the opposite of
// what the untouched dialog stores. The medium size and the third style are already selected on
// opening and are covered by okWithoutChangeWritesEveryKey.
void TestSettingsDialog::eachWidgetStoresItsKey_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("remember password") << "rememberPasswordCheckBox" << "general/rememberPassword" << QVariant(true);
    QTest::newRow("save checked keys") << "saveCheckedKeysCheckBox" << "keys/keySave" << QVariant(true);
    QTest::newRow("drops without confirmation") << "importConfirmationCheckBox" << "general/confirmImportKeys"
                                                << QVariant(false);
    QTest::newRow("binary file output") << "armorCheckBox" << "fileencryption/armor" << QVariant(false);
    QTest::newRow("small") << "iconSizeButton1" << "toolbar/iconsize" << QVariant(QSize(12, 12));
    QTest::newRow("large") << "iconSizeButton3" << "toolbar/iconsize" << QVariant(QSize(32, 32));
    // Style values do not follow button numbers: button 1 stores 1, button 2 stores 0 and button 3
    // stores 3.
    QTest::newRow("just text") << "iconStyleButton1" << "toolbar/iconstyle" << QVariant(1);
    QTest::newRow("just icons") << "iconStyleButton2" << "toolbar/iconstyle" << QVariant(0);
    QTest::newRow("window state") << "windowSizeCheckBox" << "window/windowSave" << QVariant(true);
    QTest::newRow("split PGP/MIME") << "mimeParseCheckBox" << "mime/parseMime" << QVariant(true);
    QTest::newRow("quoted printable off") << "mimeQPCheckBox" << "mime/parseQP" << QVariant(false);
    QTest::newRow("open attachments") << "mimeOpenAttachmentCheckBox" << "mime/openAttachment" << QVariant(true);
    QTest::newRow("steganography") << "steganoCheckBox" << "advanced/steganography" << QVariant(true);
    QTest::newRow("German") << "langSelectBox:Deutsch (de)" << "int/lang" << QVariant(QStringLiteral("de"));
    QTest::newRow("listed keyserver") << "keyServerComboBox:http://three.example" << "keyserver/defaultKeyServer"
                                      << QVariant(QStringLiteral("http://three.example"));
}

void TestSettingsDialog::eachWidgetStoresItsKey()
{
    QFETCH(QString, widget);
    QFETCH(QString, key);
    QFETCH(QVariant, expected);
    TestAppDir dir;
    // Without this file the combo box would have no "Deutsch (de)" entry for the German row to
    // select.
    placeTranslations(dir, {"zorvane_de.qm"});
    storeServers();
    runDialog([&](SettingsDialog *dialog) {
        if (widget.contains(QLatin1Char(':'))) {
            auto *combo = child<QComboBox>(dialog, widget.section(QLatin1Char(':'), 0, 0));
            const int index = combo->findText(widget.section(QLatin1Char(':'), 1));
            QVERIFY(index >= 0);
            combo->setCurrentIndex(index);
        } else {
            child<QAbstractButton>(dialog, widget)->click();
        }
        press(dialog, QDialogButtonBox::Ok);
    });
    QVariant value = stored(key);
    QVERIFY(value.convert(expected.metaType()));
    QCOMPARE(value, expected);
}

// Each value is valid in the store but matches none of the three buttons. The dialog must then
// check no button, and OK must leave the value as it was instead of replacing it with a default.
void TestSettingsDialog::storedValueWithoutButton_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("buttons");
    QTest::newRow("icon size 16") << "toolbar/iconsize" << QVariant(QSize(16, 16)) << "iconSizeButton";
    // The width of 24 equals that of the medium button and only the height differs, so a
    // comparison by width alone would wrongly check iconSizeButton2.
    QTest::newRow("icon size 48 wide") << "toolbar/iconsize" << QVariant(QSize(24, 48)) << "iconSizeButton";
    QTest::newRow("text beside icon") << "toolbar/iconstyle" << QVariant(2) << "iconStyleButton";
}

void TestSettingsDialog::storedValueWithoutButton()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QString, buttons);
    TestAppDir dir;
    storeServers();
    const QByteArray latin = key.toLatin1();
    Settings().setValue(SettingsKey{latin.constData()}, value);
    runDialog([&](SettingsDialog *dialog) {
        // The column holds only the common part of the names; adding 1 to 3 gives iconSizeButton1
        // to iconSizeButton3, or the same for the styles.
        for (int id = 1; id <= 3; ++id)
            QVERIFY(!child<QRadioButton>(dialog, buttons + QString::number(id))->isChecked());
        press(dialog, QDialogButtonBox::Ok);
    });
    QVariant after = stored(key);
    QVERIFY(after.convert(value.metaType()));
    QCOMPARE(after, value);
}

void TestSettingsDialog::typedKeyserverIsStoredAndShownAgain()
{
    TestAppDir dir;
    storeServers();
    const QString typed = QStringLiteral("http://typed.example");
    runDialog([&](SettingsDialog *dialog) {
        auto *combo = child<QComboBox>(dialog, "keyServerComboBox");
        // Selecting the text first makes the typed address replace the server shown rather than be
        // added to it.
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), typed);
        press(dialog, QDialogButtonBox::Ok);
    });
    QCOMPARE(Settings().value(SettingsKeys::DefaultKeyServer).toString(), typed);
    // Typing a server changes the default only; the list keeps its three entries.
    QCOMPARE(Settings().value(SettingsKeys::KeyServerList).toStringList(), Servers);

    // Shown again though not in the list; a case-different spelling is another server.
    runDialog([&](SettingsDialog *dialog) {
        auto *combo = child<QComboBox>(dialog, "keyServerComboBox");
        // Index -1 means no list entry is selected, so the text lives only in the edit field. OK
        // must store that text, not look it up by index.
        QCOMPARE(combo->currentIndex(), -1);
        QCOMPARE(combo->currentText(), typed);
        QCOMPARE(combo->count(), Servers.size());
        press(dialog, QDialogButtonBox::Ok);
    });
    QCOMPARE(Settings().value(SettingsKeys::DefaultKeyServer).toString(), typed);

    Settings().setValue(SettingsKeys::DefaultKeyServer, Servers.at(1).toUpper());
    runDialog([&](SettingsDialog *dialog) {
        auto *combo = child<QComboBox>(dialog, "keyServerComboBox");
        QCOMPARE(combo->currentIndex(), -1);
        QCOMPARE(combo->currentText(), Servers.at(1).toUpper());
        press(dialog, QDialogButtonBox::Cancel);
    });
}

void TestSettingsDialog::storedLanguage_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("afterOk");
    QTest::newRow("German") << "de" << "Deutsch (de)" << "de";
    QTest::newRow("empty") << "" << "System Default" << "";
    // A code with no matching file falls back to the system default on screen, and OK then
    // replaces the stored xx with an empty string.
    QTest::newRow("no translation file") << "xx" << "System Default" << "";
}

void TestSettingsDialog::storedLanguage()
{
    // This local hides the helper function of the same name, which is why the final check reads
    // the store through Settings directly.
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, afterOk);
    TestAppDir dir;
    placeTranslations(dir, {"zorvane_de.qm", "zorvane_fr.qm"});
    storeServers();
    Settings().setValue(SettingsKeys::IntLang, stored);
    runDialog([&](SettingsDialog *dialog) {
        auto *combo = child<QComboBox>(dialog, "langSelectBox");
        QCOMPARE(combo->currentText(), shown);
        // listLanguages returns a hash, which has no order of its own, so the place of the system
        // default at the top is checked separately.
        QCOMPARE(combo->itemText(0), QStringLiteral("System Default"));
        press(dialog, QDialogButtonBox::Ok);
    });
    QCOMPARE(Settings().value(SettingsKeys::IntLang).toString(), afterOk);
}

// Supplies main() with the application object that widgets need. The moc output has to be included
// after it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
