#include "core/settings.h"

Settings::Settings() = default;

Settings::Settings(const QString &iniFile)
    : m_settings(iniFile, QSettings::IniFormat)
{
}

QString Settings::fold(const char *name)
{
    return QString::fromLatin1(name).toLower();
}

// QSettings itself matches names case-sensitively, so a file written by hand or by another
// tool ("[keys] keySave=true") would be invisible to a folded look-up. Every stored spelling
// of the name is found here; the folded one first, as that is what this program writes.
QStringList Settings::spellings(const QString &folded) const
{
    QStringList found;
    if (m_settings.contains(folded))
        found << folded;
    const QStringList keys = m_settings.allKeys();
    for (const QString &key : keys) {
        if (key != folded && key.compare(folded, Qt::CaseInsensitive) == 0)
            found << key;
    }
    return found;
}

QVariant Settings::get(const QString &name, const QVariant &defaultValue) const
{
    const QString folded = name.toLower();
    if (m_settings.contains(folded))
        return m_settings.value(folded, defaultValue);
    const QStringList found = spellings(folded);
    return found.isEmpty() ? defaultValue : m_settings.value(found.first(), defaultValue);
}

void Settings::set(const QString &name, const QVariant &value)
{
    // One entry per name: other spellings go, the value is kept under the folded one.
    const QString folded = name.toLower();
    const QStringList found = spellings(folded);
    for (const QString &key : found) {
        if (key != folded)
            m_settings.remove(key);
    }
    m_settings.setValue(folded, value);
}

void Settings::drop(const QString &name)
{
    const QStringList found = spellings(name.toLower());
    for (const QString &key : found)
        m_settings.remove(key);
}

QVariant Settings::value(SettingsKey key, const QVariant &defaultValue) const
{
    return get(QString::fromLatin1(key.name), defaultValue);
}

void Settings::setValue(SettingsKey key, const QVariant &value)
{
    set(QString::fromLatin1(key.name), value);
}

void Settings::remove(SettingsKey key)
{
    drop(QString::fromLatin1(key.name));
}

bool Settings::contains(SettingsKey key) const
{
    return !spellings(fold(key.name)).isEmpty();
}

QStringList Settings::allKeys() const
{
    QStringList keys;
    const QStringList stored = m_settings.allKeys();
    for (const QString &key : stored) {
        const QString folded = key.toLower();
        if (!keys.contains(folded))
            keys << folded;
    }
    return keys;
}

QVariant Settings::rawValue(const QString &key) const
{
    return get(key, QVariant());
}

void Settings::setRawValue(const QString &key, const QVariant &value)
{
    set(key, value);
}

void Settings::sync()
{
    m_settings.sync();
}

QString Settings::fileName() const
{
    return m_settings.fileName();
}
