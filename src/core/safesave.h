#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileDevice>
#include <QSaveFile>
#include <QString>

// Writes a file the user keeps so that a failed write never costs the old content: the data
// goes to a file beside the target, which replaces the target only when every byte is on disk.
// QSaveFile alone is not enough on Qt 6.4: its commit() reports success when the last buffered
// write failed (a full disk) and leaves an empty or short file behind, so every write and the
// final flush are checked here before the commit.
class SafeSave
{
public:
    explicit SafeSave(const QString &path);
    ~SafeSave();

    SafeSave(const SafeSave &) = delete;
    SafeSave &operator=(const SafeSave &) = delete;

    // Opens the target for writing. Where its folder is not writable but the file is (a shared
    // file in someone else's folder), the file is written in place instead. PERMISSIONS, when
    // given, apply before the first byte is written (0600 for secrets).
    bool open(QFileDevice::Permissions permissions = {});
    // For writers that stream; their write errors are caught by commit().
    QIODevice *device() { return m_direct.isOpen() ? static_cast<QIODevice *>(&m_direct) : &m_file; }
    bool write(const QByteArray &data);
    // Makes the new content the file's. False when anything failed: the old file is then as it
    // was (except after an in-place write) and errorString() tells why.
    bool commit();
    // Drops what was written; the old file stays.
    void cancel();
    QString errorString() const { return m_error; }

    // The whole round at once; on failure ERROR (if given) holds the reason.
    static bool writeFile(const QString &path, const QByteArray &data, QString *error = nullptr,
                          QFileDevice::Permissions permissions = {});

private:
    bool fail();
    QFileDevice &file() { return m_direct.isOpen() ? static_cast<QFileDevice &>(m_direct) : m_file; }

    QSaveFile m_file;
    QFile m_direct; // the target itself, written in place
    QString m_error;
    bool m_failed = false;
    bool m_done = false;
};
