/*
 * Tests the Settings class against real ini files in a temporary program folder. A test creates a
 * TestAppDir first, mostly plants an ini file with placeIni, then reads or changes it through
 * Settings objects. The results are checked twice: through the Settings interface, and after
 * sync() in the bytes on disk, where occurrences() counts how many spellings of a name are left.
 * The rule behind the tests is that names match in any case and that a write or a removal leaves
 * no second spelling behind.
 */
#include "testsupport.h"

#include "core/settings.h"

#include <QDir>
#include <QFile>
#include <QSize>
#include <QtTest>

namespace {

using TestSupport::readFile;
using TestSupport::writeFile;

// Puts CONTENT where the program looks for its settings; returns the file's path.
QString placeIni(const TestAppDir &dir, const QByteArray &content)
{
    // QFile does not create folders, so conf has to exist before the write. A failed write gives a
    // null string, which the callers check with isEmpty().
    QDir().mkpath(dir.file(QStringLiteral("conf")));
    const QString ini = dir.file(QStringLiteral("conf/zorvane.ini"));
    return writeFile(ini, content) ? ini : QString();
}

// How often a name of the section occurs in the file, in any case ("keySave" and "keysave"
// both count).
int occurrences(const QByteArray &file, const QByteArray &name)
{
    int count = 0;
    const QList<QByteArray> lines = file.split('\n');
    for (const QByteArray &line : lines) {
        // The '=' makes the whole name match: "keySave" counts "KEYSAVE=1" but not "keySaveAll=1".
        // Section headers are not looked at, so the same name in two sections counts twice.
        if (line.toLower().startsWith(name.toLower() + '='))
            ++count;
    }
    return count;
}

// A file as another tool or an older installation writes it: names in mixed case.
const QByteArray MixedCaseFile = "[keys]\n"
                                 "keySave=true\n"
                                 "keyList=4D892D1C391E0AF5, B6F88276CE3C0009\n"
                                 "\n"
                                 "[KeyServer]\n"
                                 "keyServerList=http://a.example, http://b.example\n"
                                 "DefaultKeyServer=http://b.example\n"
                                 "\n"
                                 "[toolbar]\n"
                                 "iconSize=@Size(12 12)\n"
                                 "\n"
                                 "[mime]\n"
                                 "parseMime=true\n";

} // namespace

// Qt Test runs the private slots as test functions. A slot ending in _data runs before its
// namesake and fills the table whose rows the namesake then gets one at a time.
class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void fileLivesInConf();
    void keysMatchWithoutCase();
    void mixedCaseFileIsRead_data();
    void mixedCaseFileIsRead();
    void writeLeavesOneEntry_data();
    void writeLeavesOneEntry();
    void twoSpellingsInOneFile();
    void removeTakesEverySpelling();
    void copyingAFileListsEachNameOnce();
};

void TestSettings::fileLivesInConf()
{
    TestAppDir dir;
    Settings s;
    s.setValue(SettingsKeys::IntLang, QStringLiteral("de"));
    // Without sync() the value could still be in memory only, and the check for the file on disk
    // would depend on timing.
    s.sync();
    QCOMPARE(s.fileName(), dir.file(QStringLiteral("conf/zorvane.ini")));
    QVERIFY(QFile::exists(dir.file(QStringLiteral("conf/zorvane.ini"))));
}

void TestSettings::keysMatchWithoutCase()
{
    TestAppDir dir;
    Settings writer;
    // Nothing is synced here: a value set through one object must be visible at once through
    // another, and the removal below must be visible in the other direction too. The two keys name
    // the same setting in different case.
    writer.setValue(SettingsKeys::MimeParseMimeTab, true);
    Settings reader;
    QVERIFY(reader.value(SettingsKeys::MimeParseMime).toBool());
    reader.remove(SettingsKeys::MimeParseMime);
    QVERIFY(!writer.contains(SettingsKeys::MimeParseMimeTab));
}

void TestSettings::mixedCaseFileIsRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("keys/keySave") << SettingsKeys::KeysKeySave.name << QVariant(true);
    QTest::newRow("keys/keyList") << SettingsKeys::KeysKeyList.name
                                  << QVariant(QStringList{"4D892D1C391E0AF5", "B6F88276CE3C0009"});
    QTest::newRow("section in another case") << SettingsKeys::KeyServerList.name
                                             << QVariant(QStringList{"http://a.example", "http://b.example"});
    QTest::newRow("section and name in another case") << SettingsKeys::DefaultKeyServer.name
                                                      << QVariant(QStringLiteral("http://b.example"));
    QTest::newRow("toolbar/iconsize") << SettingsKeys::ToolbarIconSize.name << QVariant(QSize(12, 12));
    QTest::newRow("the tab's spelling of mime/parseMime") << SettingsKeys::MimeParseMimeTab.name << QVariant(true);
}

void TestSettings::mixedCaseFileIsRead()
{
    QFETCH(QString, name);
    QFETCH(QVariant, expected);
    TestAppDir dir;
    QVERIFY(!placeIni(dir, MixedCaseFile).isEmpty());

    // The key is built from a raw pointer into this array, so the array is a named variable that
    // lives as long as the key is used.
    const QByteArray latin = name.toLatin1();
    const SettingsKey key{latin.constData()};
    Settings s;
    // The fallback alone would not reveal a miss in the rows that expect true, since QVariant
    // converts the text "absent" to true. This check does.
    QVERIFY(s.contains(key));
    QVariant read = s.value(key, QStringLiteral("absent"));
    // An ini file holds text, so the value read is brought to the expected type before the
    // comparison.
    QVERIFY(read.convert(expected.metaType()));
    QCOMPARE(read, expected);
    // rawValue() takes a plain string instead of a key and has to find the entry under the
    // upper-cased name as well.
    QCOMPARE(s.rawValue(name.toUpper()).toString(), s.value(key).toString());
}

void TestSettings::writeLeavesOneEntry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("fileName");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("keys/keySave") << SettingsKeys::KeysKeySave.name << QByteArray("keySave") << QVariant(false);
    QTest::newRow("keyserver/keyServerList") << SettingsKeys::KeyServerList.name << QByteArray("keyServerList")
                                             << QVariant(QStringList{"http://c.example"});
    QTest::newRow("toolbar/iconsize") << SettingsKeys::ToolbarIconSize.name << QByteArray("iconSize")
                                      << QVariant(QSize(32, 32));
}

void TestSettings::writeLeavesOneEntry()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, fileName);
    QFETCH(QVariant, value);
    TestAppDir dir;
    const QString ini = placeIni(dir, MixedCaseFile);
    QVERIFY(!ini.isEmpty());

    const QByteArray latin = name.toLatin1();
    const SettingsKey key{latin.constData()};
    {
        Settings writer;
        writer.setValue(key, value);
        // The second object reads before the sync, so the new value has to be shared in memory.
        // The block then destroys both objects before the file is examined.
        Settings reader;
        QCOMPARE(reader.value(key), value);
        writer.sync();
    }
    const QByteArray file = readFile(ini);
    // The file had the name in mixed case. A write that added its own spelling beside the old one
    // would give 2 here.
    QCOMPARE(occurrences(file, fileName), 1);
    // The other entries keep their values.
    Settings after;
    QCOMPARE(after.value(key), value);
    QCOMPARE(after.value(SettingsKeys::DefaultKeyServer).toString(), QStringLiteral("http://b.example"));
    QVERIFY(after.value(SettingsKeys::MimeParseMime).toBool());
    QCOMPARE(after.value(SettingsKeys::KeysKeyList).toStringList().size(), 2);
}

void TestSettings::twoSpellingsInOneFile()
{
    // The folded spelling is what this program writes, so it wins a read; a write leaves it alone.
    TestAppDir dir;
    const QString ini = placeIni(dir, "[keys]\nkeySave=false\nkeysave=true\n");
    QVERIFY(!ini.isEmpty());
    {
        Settings s;
        // Only the line "keysave=true" can give true; the other spelling says false.
        QVERIFY(s.value(SettingsKeys::KeysKeySave).toBool());
        s.setValue(SettingsKeys::KeysKeySave, false);
        s.sync();
    }
    // The file began with two spellings, and one write has to bring them down to one.
    QCOMPARE(occurrences(readFile(ini), "keysave"), 1);
    // The default is true, so a lost entry would fail here just like a wrong value.
    QVERIFY(!Settings().value(SettingsKeys::KeysKeySave, true).toBool());
}

void TestSettings::removeTakesEverySpelling()
{
    TestAppDir dir;
    const QString ini = placeIni(dir, "[keys]\nkeyList=A\nKEYLIST=B\nkeylist=C\nkeySave=true\n");
    QVERIFY(!ini.isEmpty());
    {
        Settings s;
        s.remove(SettingsKeys::KeysKeyList);
        QVERIFY(!s.contains(SettingsKeys::KeysKeyList));
        // No default is passed, so a null value shows that none of A, B or C is still found.
        QVERIFY(s.value(SettingsKeys::KeysKeyList).isNull());
        s.sync();
    }
    const QByteArray file = readFile(ini);
    QCOMPARE(occurrences(file, "keylist"), 0);
    // keySave shares the section and the first letters of the removed name and must survive.
    QCOMPARE(occurrences(file, "keysave"), 1);
}

void TestSettings::copyingAFileListsEachNameOnce()
{
    // What the import from an older installation does: every name of the other file, set here.
    TestAppDir dir;
    QTemporaryDir other;
    const QString otherIni = other.filePath(QStringLiteral("zorvane.ini"));
    // The source now holds the setting twice, as keySave=true in [keys] and KeySave=false in
    // [Keys]. The list of names must still have it once, in lower case.
    QVERIFY(writeFile(otherIni, MixedCaseFile + "[Keys]\nKeySave=false\n"));
    const QString ini = placeIni(dir, "[keys]\nKeySave=false\n[toolbar]\nIconSize=@Size(24 24)\n");
    QVERIFY(!ini.isEmpty());

    Settings source(otherIni);
    const QStringList names = source.allKeys();
    QCOMPARE(names.count(QStringLiteral("keys/keysave")), 1);
    QVERIFY(!names.contains(QStringLiteral("keys/keySave")));
    {
        Settings target;
        for (const QString &name : names)
            target.setRawValue(name, source.rawValue(name));
        target.sync();
    }
    const QByteArray file = readFile(ini);
    QCOMPARE(occurrences(file, "keysave"), 1);
    QCOMPARE(occurrences(file, "iconsize"), 1);
    Settings after;
    // The target started with 24 by 24, so 12 by 12 proves that the copied value replaced the old
    // entry.
    QCOMPARE(after.value(SettingsKeys::ToolbarIconSize).toSize(), QSize(12, 12));
    QCOMPARE(after.value(SettingsKeys::DefaultKeyServer).toString(), QStringLiteral("http://b.example"));
}

// The class with Q_OBJECT is defined in this .cpp file, so its moc output is included below, after
// the class.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
