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

QVariant Settings::value(SettingsKey key, const QVariant &defaultValue) const
{
    return m_settings.value(fold(key.name), defaultValue);
}

void Settings::setValue(SettingsKey key, const QVariant &value)
{
    m_settings.setValue(fold(key.name), value);
}

void Settings::remove(SettingsKey key)
{
    m_settings.remove(fold(key.name));
}

bool Settings::contains(SettingsKey key) const
{
    return m_settings.contains(fold(key.name));
}

QStringList Settings::allKeys() const
{
    return m_settings.allKeys();
}

QVariant Settings::rawValue(const QString &key) const
{
    return m_settings.value(key.toLower());
}

void Settings::setRawValue(const QString &key, const QVariant &value)
{
    m_settings.setValue(key.toLower(), value);
}

void Settings::sync()
{
    m_settings.sync();
}

QString Settings::fileName() const
{
    return m_settings.fileName();
}
