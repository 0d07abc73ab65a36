#include "core/safesave.h"

#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Decided with the effective ids, as the writes will be.
bool mayWrite(const QString &path)
{
    return faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

} // namespace

SafeSave::SafeSave(const QString &path)
    : m_file(path)
    , m_direct(path)
{
}

SafeSave::~SafeSave()
{
    if (!m_done)
        cancel();
}

bool SafeSave::fail()
{
    if (!m_failed) {
        m_failed = true;
        m_error = file().errorString();
    }
    return false;
}

bool SafeSave::open(QFileDevice::Permissions permissions)
{
    if (!m_file.open(QIODevice::WriteOnly)) {
        // A shared file in a folder that takes no file beside it: written in place, the only
        // way to save it at all. Any other refusal stands.
        const QFileInfo target(m_file.fileName());
        if (!target.exists() || mayWrite(target.absolutePath()) || !mayWrite(target.absoluteFilePath())
            || !m_direct.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail();
    }
    if (permissions.toInt() && !file().setPermissions(permissions))
        return fail();
    return true;
}

bool SafeSave::write(const QByteArray &data)
{
    if (m_failed || !file().isOpen())
        return false;
    if (file().write(data) != data.size())
        return fail();
    return true;
}

bool SafeSave::commit()
{
    if (m_done)
        return !m_failed;
    if (!file().isOpen() && !m_failed) {
        m_failed = true;
        m_error = file().errorString();
    }
    // QSaveFile keeps the first write error; the flush pushes out what is still buffered.
    if (!m_failed && (!file().flush() || file().error() != QFileDevice::NoError))
        fail();
    if (m_failed) {
        cancel();
        return false;
    }
    m_done = true;
    if (m_direct.isOpen()) {
        m_direct.close();
        if (m_direct.error() != QFileDevice::NoError) {
            m_failed = true;
            m_error = m_direct.errorString();
        }
        return !m_failed;
    }
    if (!m_file.commit()) {
        m_failed = true;
        m_error = m_file.errorString();
        return false;
    }
    return true;
}

void SafeSave::cancel()
{
    m_done = true;
    m_direct.close();
    if (m_file.isOpen()) {
        m_file.cancelWriting();
        // commit() of a cancelled file only discards the temporary file.
        m_file.commit();
    }
}

bool SafeSave::writeFile(const QString &path, const QByteArray &data, QString *error,
                         QFileDevice::Permissions permissions)
{
    SafeSave file(path);
    const bool ok = file.open(permissions) && file.write(data) && file.commit();
    if (!ok && error)
        *error = file.errorString();
    return ok;
}
