#pragma once

#include "core/settingskeys.h"

#include <QSettings>
#include <QStringList>
#include <QVariant>

// The configuration store: conf/zorvane.ini beside the executable, reached through QSettings
// in INI format. Key names are matched without regard to case: a look-up finds the entry
// whatever the case it is stored in, a write leaves one entry under the lower-case name, a
// removal takes every spelling. Every Settings object of the process shares QSettings' cache
// of the file, so a write is seen by every other object at once.
class Settings
{
public:
    // The program's own file (start-up points QSettings' default at it).
    Settings();
    // Another file by its full path (the import from an older installation).
    explicit Settings(const QString &iniFile);

    QVariant value(SettingsKey key, const QVariant &defaultValue = QVariant()) const;
    void setValue(SettingsKey key, const QVariant &value);
    void remove(SettingsKey key);
    bool contains(SettingsKey key) const;

    // For copying a whole file: every stored name once, folded to lower case.
    QStringList allKeys() const;
    QVariant rawValue(const QString &key) const;
    void setRawValue(const QString &key, const QVariant &value);

    void sync();
    QString fileName() const;

    static QString fold(const char *name);

private:
    QStringList spellings(const QString &folded) const;
    QVariant get(const QString &name, const QVariant &defaultValue) const;
    void set(const QString &name, const QVariant &value);
    void drop(const QString &name);

    QSettings m_settings;
};
