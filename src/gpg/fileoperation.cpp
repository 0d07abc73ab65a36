#include "gpg/fileoperation.h"

#include "core/appdir.h"
#include "gpg/gpgcontext.h"

#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <vector>

namespace {

// GPGME moves data between GnuPG and the callbacks in chunks of this size; its default of a
// few KiB costs a round of polling for every chunk of a big file.
constexpr const char *IoBufferSize = "262144";
// Progress reports, at most one per this many milliseconds (and one at the input's end).
constexpr qint64 ProgressInterval = 100;

bool startsWith(const QByteArray &head, qsizetype offset, const char *magic, qsizetype length)
{
    return head.size() >= offset + length && head.mid(offset, length) == QByteArray(magic, length);
}

} // namespace

namespace GpgME {

FileOperation::FileOperation(GpgContext *context, QObject *parent)
    : QObject(parent)
    , m_context(context)
{
}

FileOperation::~FileOperation()
{
    if (m_thread) {
        cancel();
        m_thread->wait();
        delete m_thread;
    }
    discard();
}

bool FileOperation::isCompressed(const QByteArray &head)
{
    const auto at = [&head](qsizetype offset, const char *magic, qsizetype length) {
        return startsWith(head, offset, magic, length);
    };
    if (at(0, "\xFF\xD8\xFF", 3)                                  // JPEG
        || at(0, "\x89PNG\r\n\x1A\n", 8)                          // PNG
        || at(0, "GIF87a", 6) || at(0, "GIF89a", 6)               // GIF
        || (at(0, "RIFF", 4) && at(8, "WEBP", 4))                 // WebP
        || at(0, "PK\x03\x04", 4) || at(0, "PK\x05\x06", 4)       // ZIP, and .docx, .odt, .jar, .apk ...
        || at(0, "PK\x07\x08", 4)                                 // ZIP, spanned
        || at(0, "\x1F\x8B", 2)                                   // gzip
        || at(0, "\xFD" "7zXZ\x00", 6)                            // xz
        || at(0, "\x28\xB5\x2F\xFD", 4)                           // zstd
        || at(0, "7z\xBC\xAF\x27\x1C", 6)                         // 7z
        || at(0, "Rar!\x1A\x07", 6)                               // RAR
        || at(0, "ID3", 3)                                        // MP3 with a tag
        || at(0, "\x1A\x45\xDF\xA3", 4)                           // Matroska, WebM
        || at(0, "OggS", 4)                                       // Ogg
        || at(4, "ftyp", 4) || at(4, "moov", 4) || at(4, "mdat", 4) // MP4, MOV
        || at(4, "wide", 4))
        return true;
    // bzip2: "BZh" and the block size digit.
    if (at(0, "BZh", 3) && head.size() > 3 && head.at(3) >= '1' && head.at(3) <= '9')
        return true;
    // An MP3 without tag starts with a frame header: eleven sync bits, a valid MPEG version
    // and layer III. (A UTF-16 byte order mark, FF FE, is no such header.)
    if (head.size() >= 2 && quint8(head.at(0)) == 0xFF) {
        const quint8 b = quint8(head.at(1));
        if ((b & 0xE0) == 0xE0 && (b & 0x18) != 0x08 && (b & 0x06) == 0x02)
            return true;
    }
    return false;
}

bool FileOperation::openInput(const QString &input)
{
    m_input.close();
    m_outcome = Done;
    m_fileError.clear();
    const QFileInfo info(input);
    m_input.setFileName(input);
    if (input.isEmpty() || !info.exists()) {
        m_outcome = InputFailed;
        m_fileError = qt_error_string(ENOENT);
        return false;
    }
    // A folder or a device has no content to encrypt (and a device might never end).
    if (!info.isFile()) {
        m_outcome = InputFailed;
        m_fileError = qt_error_string(info.isDir() ? EISDIR : EINVAL);
        return false;
    }
    if (!m_input.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        m_outcome = InputFailed;
        m_fileError = m_input.errorString();
        return false;
    }
    m_inputSize = m_input.size();
    m_noCompress = isCompressed(m_input.read(16));
    m_input.seek(0);
    return true;
}

bool FileOperation::openOutput(const QString &output)
{
    discard();
    m_outcome = Done;
    m_fileError.clear();
    m_output = std::make_unique<QSaveFile>(output);
    // Writing in place would destroy the existing file before the new one is complete.
    m_output->setDirectWriteFallback(false);
    // Unbuffered, so that every write reports its own failure (a full disk).
    if (output.isEmpty() || !m_output->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        m_outcome = OutputFailed;
        m_fileError = output.isEmpty() ? qt_error_string(ENOENT) : m_output->errorString();
        m_output.reset();
        return false;
    }
    return true;
}

void FileOperation::setEncrypt(const QStringList &keyIds, bool armor)
{
    m_encrypt = true;
    m_keyIds = keyIds;
    m_armor = armor;
}

void FileOperation::setDecrypt()
{
    m_encrypt = false;
    m_keyIds.clear();
}

void FileOperation::setCompression(Compression compression)
{
    m_compression = compression;
}

void FileOperation::cancel()
{
    m_cancel = true;
}

bool FileOperation::isRunning() const
{
    return m_thread != nullptr;
}

void FileOperation::start()
{
    m_thread = QThread::create([this] { run(); });
    connect(m_thread, &QThread::finished, this, [this] {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
        emit finished();
    });
    m_thread->start();
}

void FileOperation::onContextThread(const std::function<void()> &call)
{
    if (QThread::currentThread() == m_context->thread())
        call();
    else
        QMetaObject::invokeMethod(m_context, call, Qt::BlockingQueuedConnection);
}

gpgme_error_t FileOperation::passphraseCb(void *hook, const char *uidHint, const char *info, int lastWasBad, int fd)
{
    auto *op = static_cast<FileOperation *>(hook);
    if (!op->m_context || op->m_cancel) {
        gpgme_io_writen(fd, "\n", 1);
        return gpg_error(GPG_ERR_CANCELED);
    }
    gpgme_error_t err = 0;
    op->onContextThread([&] { err = op->m_context->passphrase(uidHint, info, lastWasBad, fd); });
    return err;
}

void FileOperation::reportProgress(bool force)
{
    const qint64 now = m_clock.elapsed();
    if (force || now - m_lastReportTime >= ProgressInterval) {
        m_lastReportTime = now;
        emit progress(m_done, m_inputSize);
    }
}

ssize_t FileOperation::readCb(void *handle, void *buffer, size_t size)
{
    auto *op = static_cast<FileOperation *>(handle);
    if (op->m_cancel) {
        errno = ECANCELED;
        return -1;
    }
    const qint64 n = op->m_input.read(static_cast<char *>(buffer), static_cast<qint64>(size));
    if (n < 0) {
        op->m_readFailed = true;
        op->m_fileError = op->m_input.errorString();
        errno = EIO;
        return -1;
    }
    op->m_done += n;
    op->reportProgress(n == 0);
    return static_cast<ssize_t>(n);
}

ssize_t FileOperation::writeCb(void *handle, const void *buffer, size_t size)
{
    auto *op = static_cast<FileOperation *>(handle);
    if (op->m_cancel) {
        errno = ECANCELED;
        return -1;
    }
    // A write that fills the disk stores part of the chunk and reports no error; the next
    // one fails with the reason.
    const char *data = static_cast<const char *>(buffer);
    qint64 written = 0;
    while (written < static_cast<qint64>(size)) {
        const qint64 n = op->m_output->write(data + written, static_cast<qint64>(size) - written);
        if (n <= 0)
            break;
        written += n;
    }
    if (written != static_cast<qint64>(size)) {
        op->m_writeFailed = true;
        op->m_fileError = op->m_output->errorString();
        errno = EIO;
        return -1;
    }
    return static_cast<ssize_t>(size);
}

off_t FileOperation::seekCb(void *handle, off_t offset, int whence)
{
    // GPGME only rewinds before it starts; the input is the one it reads.
    auto *op = static_cast<FileOperation *>(handle);
    qint64 pos = offset;
    if (whence == SEEK_CUR)
        pos += op->m_input.pos();
    else if (whence == SEEK_END)
        pos += op->m_input.size();
    if (pos < 0 || !op->m_input.seek(pos)) {
        errno = EINVAL;
        return -1;
    }
    return static_cast<off_t>(pos);
}

gpgme_error_t FileOperation::runOnce(gpgme_ctx_t ctx, gpgme_key_t *recipients)
{
    // A repeated run (after a wrong password) starts both files afresh.
    if (!m_output->seek(0) || !m_output->resize(0)) {
        m_writeFailed = true;
        m_fileError = m_output->errorString();
        return gpg_error(GPG_ERR_EIO);
    }
    if (!m_input.seek(0)) {
        m_readFailed = true;
        m_fileError = m_input.errorString();
        return gpg_error(GPG_ERR_EIO);
    }
    m_done = 0;
    m_clock.start();
    m_lastReportTime = 0;

    gpgme_data_cbs inputCbs{readCb, nullptr, seekCb, nullptr};
    gpgme_data_cbs outputCbs{nullptr, writeCb, nullptr, nullptr};
    gpgme_data_t in = nullptr;
    gpgme_data_t out = nullptr;
    gpgme_error_t err = gpgme_data_new_from_cbs(&in, &inputCbs, this);
    if (!err)
        err = gpgme_data_new_from_cbs(&out, &outputCbs, this);
    if (!err) {
        gpgme_data_set_flag(in, "io-buffer-size", IoBufferSize);
        gpgme_data_set_flag(out, "io-buffer-size", IoBufferSize);
        if (m_encrypt) {
            // The literal packet carries the original name, as gpg's own file encryption does.
            gpgme_data_set_file_name(in, QFileInfo(m_input.fileName()).fileName().toUtf8().constData());
            const int flags = GPGME_ENCRYPT_ALWAYS_TRUST | (storesUncompressed() ? GPGME_ENCRYPT_NO_COMPRESS : 0);
            err = gpgme_op_encrypt(ctx, recipients, static_cast<gpgme_encrypt_flags_t>(flags), in, out);
        } else {
            err = gpgme_op_decrypt(ctx, in, out);
        }
    }
    if (in)
        gpgme_data_release(in);
    if (out)
        gpgme_data_release(out);
    return err;
}

bool FileOperation::run()
{
    m_outcome = Done;
    m_error = 0;
    m_decryptErrorText.clear();
    m_unsupportedAlgorithm.clear();
    m_writeFailed = m_readFailed = false;
    if (!m_input.isOpen() || !m_output) {
        m_outcome = m_output ? InputFailed : OutputFailed;
        return false;
    }

    gpgme_ctx_t ctx = nullptr;
    gpgme_error_t err = gpgme_new(&ctx);
    if (!err)
        err = gpgme_ctx_set_engine_info(ctx, GPGME_PROTOCOL_OpenPGP,
                                        QFile::encodeName(AppDir::file(QStringLiteral("bin/gpg"))).constData(),
                                        QFile::encodeName(AppDir::file(QStringLiteral("keydb"))).constData());
    if (!err)
        err = gpgme_set_pinentry_mode(ctx, GPGME_PINENTRY_MODE_LOOPBACK);

    std::vector<gpgme_key_t> recipients;
    if (!err) {
        gpgme_set_armor(ctx, m_encrypt && m_armor);
        gpgme_set_passphrase_cb(ctx, passphraseCb, this);
        if (m_encrypt) {
            for (const QString &id : std::as_const(m_keyIds)) {
                gpgme_key_t key = nullptr;
                // An empty pattern would pick the keyring's first key.
                if (id.isEmpty() || gpgme_get_key(ctx, id.toUtf8().constData(), &key, 0) || !key) {
                    err = gpg_error(GPG_ERR_NO_PUBKEY);
                    break;
                }
                recipients.push_back(key);
            }
        }
    }
    recipients.push_back(nullptr);

    if (!err) {
        if (m_encrypt) {
            err = runOnce(ctx, recipients.data());
        } else if (m_context) {
            onContextThread([this] { m_context->beginPasswordAttempts(); });
            for (int attempt = 1;; ++attempt) {
                err = runOnce(ctx, nullptr);
                bool again = false;
                if (!m_cancel && !m_writeFailed && !m_readFailed)
                    onContextThread([&] { again = m_context->retryAfterBadPassword(err, attempt); });
                if (!again)
                    break;
            }
            onContextThread([&] {
                m_context->endPasswordAttempts(err);
                if (!m_context->rememberPassword())
                    m_context->clearPasswordCache();
            });
        } else {
            err = runOnce(ctx, nullptr);
        }
    }

    for (gpgme_key_t key : recipients) {
        if (key)
            gpgme_key_unref(key);
    }

    if (!err && !m_encrypt) {
        gpgme_decrypt_result_t result = gpgme_op_decrypt_result(ctx);
        if (result && result->unsupported_algorithm) {
            m_unsupportedAlgorithm = QString::fromUtf8(result->unsupported_algorithm);
            err = gpg_error(GPG_ERR_UNSUPPORTED_ALGORITHM);
        }
    }
    if (m_cancel) {
        m_outcome = Cancelled;
    } else if (m_writeFailed) {
        m_outcome = OutputFailed;
    } else if (m_readFailed) {
        m_outcome = InputFailed;
    } else if (gpgme_err_code(err) == GPG_ERR_CANCELED) {
        m_outcome = Cancelled;
    } else if (err) {
        m_outcome = EngineFailed;
        m_error = err;
        GpgContext::checkErr(err);
        if (!m_encrypt) {
            gpgme_decrypt_result_t result = gpgme_op_decrypt_result(ctx);
            m_decryptErrorText = GpgContext::decryptErrorText(err, result ? result->recipients : nullptr);
        }
    }
    if (ctx)
        gpgme_release(ctx);
    m_input.close();
    if (m_outcome != Done)
        discard();
    return m_outcome == Done;
}

bool FileOperation::commit()
{
    if (!m_output)
        return false;
    // Qt 6.4's commit() reports success even when its last buffered write failed.
    if (!m_output->flush() || m_output->error() != QFileDevice::NoError) {
        m_outcome = OutputFailed;
        m_fileError = m_output->errorString();
        discard();
        return false;
    }
    const bool ok = m_output->commit();
    if (!ok) {
        m_outcome = OutputFailed;
        m_fileError = m_output->errorString();
    }
    m_output.reset();
    return ok;
}

void FileOperation::discard()
{
    if (m_output) {
        m_output->cancelWriting();
        // Removes the temporary file.
        m_output.reset();
    }
}

} // namespace GpgME
