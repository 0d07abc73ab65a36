#include "testsupport.h"

#include "core/settings.h"

#include <QFile>
#include <QtTest>

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void fileLivesInConf();
    void keysMatchWithoutCase();
};

void TestSettings::fileLivesInConf()
{
    TestAppDir dir;
    Settings s;
    s.setValue(SettingsKeys::IntLang, QStringLiteral("de"));
    s.sync();
    QCOMPARE(s.fileName(), dir.file(QStringLiteral("conf/zorvane.ini")));
    QVERIFY(QFile::exists(dir.file(QStringLiteral("conf/zorvane.ini"))));
}

void TestSettings::keysMatchWithoutCase()
{
    TestAppDir dir;
    Settings writer;
    writer.setValue(SettingsKeys::MimeParseMimeTab, true);
    Settings reader;
    QVERIFY(reader.value(SettingsKeys::MimeParseMime).toBool());
    reader.remove(SettingsKeys::MimeParseMime);
    QVERIFY(!writer.contains(SettingsKeys::MimeParseMimeTab));
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
