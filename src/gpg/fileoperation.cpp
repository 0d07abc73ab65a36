#include "gpg/fileoperation.h"

#include "core/appdir.h"
#include "gpg/gpgcontext.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// Progress reports, at most one per this many milliseconds (and one at the end).
constexpr qint64 ProgressInterval = 100;
// How long the worker waits for GnuPG between looks at Cancel.
constexpr int PollInterval = 50;
// GnuPG's output pipe: room to write ahead while the output goes to the disk.
constexpr int PipeSize = 1 << 20;
constexpr size_t MoveChunk = 1 << 20;
// How often the output's dirty pages are sent to the disk while GnuPG runs.
constexpr int WritebackInterval = 100;
// How long GnuPG has to end after SIGTERM before it is killed.
constexpr int TerminateGraceMs = 300;

// The GnuPG of the application folder and its home.
QByteArray gpgProgram()
{
    return QFile::encodeName(AppDir::file(QStringLiteral("bin/gpg")));
}

QByteArray gpgHome()
{
    return QFile::encodeName(AppDir::file(QStringLiteral("keydb")));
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
        return head.size() >= offset + length && head.mid(offset, length) == QByteArray(magic, length);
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

void FileOperation::reportProgress(qint64 done, bool force)
{
    const qint64 now = m_clock.elapsed();
    if (force || now - m_lastReportTime >= ProgressInterval) {
        m_lastReportTime = now;
        emit progress(std::clamp<qint64>(done, 0, m_inputSize), m_inputSize);
    }
}

// What GnuPG's status lines said about one run, read the way GPGME reads them, so that the
// errors are the ones GPGME would have returned.
struct FileOperation::EngineRun {
    struct Recipient {
        QByteArray keyId;
        int algorithm = 0;
        gpgme_error_t status = 0;
    };

    bool encrypt = true;
    bool invalidRecipient = false;
    bool noRecipient = false;
    bool badPassphrase = false;
    bool failed = false;
    bool okay = false;
    bool notIntegrityProtected = false;
    bool anyNoSecretKey = false;
    gpgme_error_t failure = 0;
    gpgme_error_t publicKeyDecryptFailed = 0;
    gpgme_error_t firstError = 0;
    QByteArray unsupportedAlgorithm;
    QByteArray userIdHint;
    QByteArray passphraseInfo;
    QList<Recipient> recipients;
    int exitCode = -1;
    bool passwordCancelled = false;

    void read(const QByteArray &keyword, const QByteArray &args)
    {
        const QList<QByteArray> fields = args.split(' ');
        const auto code = [&fields](qsizetype i) {
            return gpgme_error_t(fields.value(i).toULongLong());
        };
        if (keyword == "INV_RECP") {
            invalidRecipient = true;
        } else if (keyword == "NO_RECP") {
            noRecipient = true;
        } else if (keyword == "FAILURE") {
            // "gpg-exit" only repeats that something failed.
            if (fields.value(0) != "gpg-exit" && !failure)
                failure = code(1);
        } else if (keyword == "USERID_HINT") {
            userIdHint = args;
        } else if (keyword == "NEED_PASSPHRASE") {
            passphraseInfo = args;
        } else if (keyword == "BAD_PASSPHRASE" || keyword == "MISSING_PASSPHRASE") {
            badPassphrase = true;
        } else if (keyword == "GOOD_PASSPHRASE") {
            badPassphrase = false;
        } else if (keyword == "ENC_TO") {
            recipients.append({fields.value(0), fields.value(1).toInt(), 0});
        } else if (keyword == "NO_SECKEY") {
            for (Recipient &r : recipients) {
                if (r.keyId == fields.value(0))
                    r.status = gpg_error(GPG_ERR_NO_SECKEY);
            }
            anyNoSecretKey = true;
        } else if (keyword == "DECRYPTION_FAILED") {
            failed = true;
        } else if (keyword == "DECRYPTION_OKAY") {
            okay = true;
        } else if (keyword == "DECRYPTION_INFO") {
            // Neither an MDC nor AEAD: the message is not protected against changes.
            if (fields.value(0) == "0" && fields.value(2, "0") == "0")
                notIntegrityProtected = true;
        } else if (keyword == "ERROR") {
            const QByteArray &where = fields.value(0);
            const gpgme_error_t err = code(1);
            if (where == "decrypt.algorithm") {
                if (gpgme_err_code(err) == GPG_ERR_UNSUPPORTED_ALGORITHM && fields.size() > 2 && fields.at(2) != "?")
                    unsupportedAlgorithm = fields.at(2);
            } else if (where == "pkdecrypt_failed") {
                publicKeyDecryptFailed = err;
            } else if (where == "nomdc_with_legacy_cipher") {
                notIntegrityProtected = true;
            } else if (where != "decrypt.keyusage" && !firstError) {
                firstError = err;
            }
        }
    }

    gpgme_error_t error() const
    {
        if (badPassphrase)
            return gpg_error(GPG_ERR_BAD_PASSPHRASE);
        if (encrypt) {
            if (invalidRecipient)
                return gpg_error(GPG_ERR_UNUSABLE_PUBKEY);
            if (noRecipient)
                return gpg_error(GPG_ERR_NO_PUBKEY);
            if (failure)
                return failure;
            // GnuPG says why in a status line; a failure without one is still a failure.
            return exitCode == 0 ? 0 : gpg_error(GPG_ERR_GENERAL);
        }
        if (failed || notIntegrityProtected) {
            if (publicKeyDecryptFailed)
                return publicKeyDecryptFailed;
            if (notIntegrityProtected)
                return gpg_error(GPG_ERR_DECRYPT_FAILED);
            if (firstError)
                return firstError;
            if (anyNoSecretKey)
                return gpg_error(GPG_ERR_NO_SECKEY);
            return gpg_error(GPG_ERR_DECRYPT_FAILED);
        }
        if (!okay)
            return gpg_error(GPG_ERR_NO_DATA);
        // A decrypted message whose signature cannot be checked ends with exit code 2 too.
        return failure;
    }
};

namespace {

class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd)
        : m_fd(fd)
    {
    }
    ~UniqueFd() { reset(); }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;
    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

// A copy of FD numbered 10 or above: the child's dup2 onto 0..4 then never overwrites a source.
bool highCopy(int fd, UniqueFd *copy)
{
    copy->reset(fcntl(fd, F_DUPFD_CLOEXEC, 10));
    return copy->isValid();
}

// The child's end of a new pipe goes to CHILD (numbered high), the parent's to PARENT.
bool makePipe(bool childReads, UniqueFd *parent, UniqueFd *child)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    parent->reset(childReads ? fds[1] : fds[0]);
    const UniqueFd childEnd(childReads ? fds[0] : fds[1]);
    return highCopy(childEnd.get(), child);
}

// Sends the output's dirty pages to the disk while GnuPG runs, on a thread of its own (it may
// wait for the disk), so that the sync before the rename has little left to do.
class Writeback
{
public:
    explicit Writeback(int fd)
        : m_thread([this, fd] {
            std::unique_lock lock(m_mutex);
            while (!m_stop) {
                m_wake.wait_for(lock, std::chrono::milliseconds(WritebackInterval));
                if (m_stop)
                    break;
                lock.unlock();
                sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
                lock.lock();
            }
        })
    {
    }
    ~Writeback()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    Writeback(const Writeback &) = delete;
    Writeback &operator=(const Writeback &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread; // last: starts once the rest is ready
};

// Ends GnuPG and whatever it started in its process group, and reaps it.
int terminateGroup(pid_t pid)
{
    int status = 0;
    kill(-pid, SIGTERM);
    for (int waited = 0; waited < TerminateGraceMs; waited += 10) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        QThread::msleep(10);
    }
    kill(-pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

} // namespace

bool FileOperation::resolveRecipients(QStringList *fingerprints, gpgme_error_t *err)
{
    gpgme_ctx_t ctx = nullptr;
    *err = gpgme_new(&ctx);
    if (!*err)
        *err = gpgme_ctx_set_engine_info(ctx, GPGME_PROTOCOL_OpenPGP, gpgProgram().constData(), gpgHome().constData());
    for (const QString &id : std::as_const(m_keyIds)) {
        if (*err)
            break;
        gpgme_key_t key = nullptr;
        // An empty pattern would pick the keyring's first key.
        if (id.isEmpty() || gpgme_get_key(ctx, id.toUtf8().constData(), &key, 0) || !key || !key->fpr) {
            *err = gpg_error(GPG_ERR_NO_PUBKEY);
        } else {
            fingerprints->append(QString::fromLatin1(key->fpr));
        }
        if (key)
            gpgme_key_unref(key);
    }
    if (ctx)
        gpgme_release(ctx);
    return !*err;
}

gpgme_error_t FileOperation::askPassword(const EngineRun &run, int fd)
{
    if (!m_context || m_cancel) {
        gpgme_io_writen(fd, "\n", 1);
        return gpg_error(GPG_ERR_CANCELED);
    }
    gpgme_error_t err = 0;
    onContextThread([&] {
        err = m_context->passphrase(run.userIdHint.constData(), run.passphraseInfo.constData(), run.badPassphrase, fd);
    });
    return err;
}

gpgme_error_t FileOperation::runEngine(const QStringList &arguments, EngineRun *run)
{
    const bool encrypt = run->encrypt;
    *run = EngineRun();
    run->encrypt = encrypt;
    m_clock.start();
    m_lastReportTime = 0;

    // A repeated run (after a wrong password) starts both files afresh.
    const int outputFd = m_output->handle();
    if (ftruncate(outputFd, 0) != 0 || lseek(outputFd, 0, SEEK_SET) < 0) {
        m_writeFailed = true;
        m_fileError = qt_error_string(errno);
        return gpg_error(GPG_ERR_EIO);
    }
    // GnuPG reads the input through a copy of its descriptor, which shares the read position:
    // that position is the progress.
    UniqueFd input, childOutput, output, childStatus, status, childCommand, command;
    if (!highCopy(m_input.handle(), &input) || lseek(input.get(), 0, SEEK_SET) < 0) {
        m_readFailed = true;
        m_fileError = qt_error_string(errno);
        return gpg_error(GPG_ERR_EIO);
    }
    if (!makePipe(false, &output, &childOutput) || !makePipe(false, &status, &childStatus)
        || !makePipe(true, &command, &childCommand))
        return gpgme_error_from_errno(errno);
    // Room for GnuPG to write ahead while the output goes to the disk.
    fcntl(childOutput.get(), F_SETPIPE_SZ, PipeSize);
    fcntl(output.get(), F_SETFL, O_NONBLOCK);
    fcntl(status.get(), F_SETFL, O_NONBLOCK);

    QList<QByteArray> argv{gpgProgram(),
                           "--homedir",
                           gpgHome(),
                           "--batch",
                           "--no-tty",
                           "--pinentry-mode",
                           "loopback",
                           "--status-fd",
                           "3",
                           "--command-fd",
                           "4",
                           "--exit-on-status-write-error",
                           "--output",
                           "-"};
    for (const QString &arg : arguments)
        argv.append(arg.toUtf8());
    std::vector<char *> argp;
    for (QByteArray &arg : argv)
        argp.push_back(arg.data());
    argp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input.get(), 0);
    posix_spawn_file_actions_adddup2(&actions, childOutput.get(), 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, childStatus.get(), 3);
    posix_spawn_file_actions_adddup2(&actions, childCommand.get(), 4);
    posix_spawn_file_actions_addclosefrom_np(&actions, 5);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A process group of its own, so that Cancel ends everything GnuPG started.
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t mask;
    sigemptyset(&mask);
    posix_spawnattr_setsigmask(&attributes, &mask);
    sigaddset(&mask, SIGPIPE);
    sigaddset(&mask, SIGTERM);
    sigaddset(&mask, SIGINT);
    sigaddset(&mask, SIGHUP);
    posix_spawnattr_setsigdefault(&attributes, &mask);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int spawnError = posix_spawn(&pid, argp.front(), &actions, &attributes, argp.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    childOutput.reset();
    childStatus.reset();
    childCommand.reset();
    if (spawnError != 0)
        return gpgme_error_from_errno(spawnError);

    std::vector<char> copyBuffer; // only where the file system cannot splice
    qint64 moved = 0;
    // Moves what GnuPG wrote into the output (adding to MOVED); false at its end or on a write
    // failure.
    const auto moveOutput = [&]() -> bool {
        for (;;) {
            ssize_t n = -1;
            if (copyBuffer.empty()) {
                n = splice(output.get(), nullptr, outputFd, nullptr, MoveChunk, SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
                if (n < 0 && errno == EINVAL) {
                    copyBuffer.resize(MoveChunk);
                    continue;
                }
            } else {
                n = read(output.get(), copyBuffer.data(), copyBuffer.size());
                for (ssize_t done = 0; n > 0 && done < n;) {
                    const ssize_t w = write(outputFd, copyBuffer.data() + done, size_t(n - done));
                    if (w < 0 && errno == EINTR)
                        continue;
                    if (w <= 0) {
                        m_writeFailed = true;
                        m_fileError = qt_error_string(w < 0 ? errno : ENOSPC);
                        return false;
                    }
                    done += w;
                }
            }
            if (n > 0)
                moved += n;
            if (n == 0)
                return false;
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (errno == EAGAIN)
                    return true;
                // The output pipe cannot fail on a read; the file can on a write.
                m_writeFailed = true;
                m_fileError = qt_error_string(errno);
                return false;
            }
        }
    };
    QByteArray statusBuffer;
    // Reads the status lines that arrived; false at their end or when the run must stop.
    const auto readStatus = [&]() -> bool {
        char chunk[4096];
        for (;;) {
            const ssize_t n = read(status.get(), chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return errno == EAGAIN;
            if (n == 0)
                return false;
            statusBuffer.append(chunk, n);
            qsizetype end;
            while ((end = statusBuffer.indexOf('\n')) >= 0) {
                QByteArray line = statusBuffer.left(end);
                statusBuffer.remove(0, end + 1);
                if (!line.startsWith("[GNUPG:] "))
                    continue;
                line.remove(0, 9);
                const qsizetype space = line.indexOf(' ');
                const QByteArray keyword = space < 0 ? line : line.left(space);
                const QByteArray args = space < 0 ? QByteArray() : line.mid(space + 1);
                run->read(keyword, args);
                if (keyword == "GET_HIDDEN") {
                    if (gpgme_err_code(askPassword(*run, command.get())) == GPG_ERR_CANCELED) {
                        run->passwordCancelled = true;
                        return false;
                    }
                } else if (keyword == "GET_BOOL" || keyword == "GET_LINE") {
                    // Nothing else is asked in batch mode; "no" and the default for anything else.
                    gpgme_io_writen(command.get(), "\n", 1);
                }
            }
        }
    };

    int waitStatus = 0;
    bool reaped = false;
    bool outputOpen = true;
    bool statusOpen = true;
    {
        const Writeback writeback(outputFd);
        while ((outputOpen || statusOpen) && !m_cancel && !m_writeFailed && !run->passwordCancelled) {
            pollfd fds[2];
            nfds_t count = 0;
            if (outputOpen)
                fds[count++] = pollfd{output.get(), POLLIN, 0};
            if (statusOpen)
                fds[count++] = pollfd{status.get(), POLLIN, 0};
            const int ready = poll(fds, count, PollInterval);
            if (ready < 0 && errno != EINTR)
                break;
            moved = 0;
            if (outputOpen)
                outputOpen = moveOutput();
            if (statusOpen && !m_writeFailed)
                statusOpen = readStatus();
            // GnuPG writes a few KiB at a time: moving each piece on its own costs more than the
            // encryption. Let the pipe fill for a moment instead.
            if (outputOpen && ready > 0 && moved < qint64(MoveChunk / 4))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            reportProgress(lseek(input.get(), 0, SEEK_CUR), false);
            // GnuPG has ended, but something it started still holds a pipe: what it wrote is in
            // the pipes already.
            if (ready == 0 && waitpid(pid, &waitStatus, WNOHANG) == pid) {
                reaped = true;
                if (outputOpen)
                    moveOutput();
                if (statusOpen && !m_writeFailed)
                    readStatus();
                break;
            }
        }
        // Stopped early (Cancel, a write failure, a cancelled question, a failed poll): GnuPG
        // may be waiting for a pipe nobody reads any more.
        if (!reaped && (outputOpen || statusOpen || m_cancel || m_writeFailed || run->passwordCancelled)) {
            output.reset();
            status.reset();
            command.reset();
            waitStatus = terminateGroup(pid);
            reaped = true;
        }
    }
    if (!reaped) {
        while (waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR) {
        }
    }
    run->exitCode = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;

    if (m_cancel || run->passwordCancelled)
        return gpg_error(GPG_ERR_CANCELED);
    if (m_writeFailed)
        return gpg_error(GPG_ERR_EIO);
    const gpgme_error_t err = run->error();
    if (!err)
        reportProgress(m_inputSize, true);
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
    // Ignores SIGPIPE for the process, as every GPGME program does: GnuPG may go away while
    // it is sent a password.
    gpgme_check_version(nullptr);

    EngineRun engine;
    engine.encrypt = m_encrypt;
    gpgme_error_t err = 0;
    if (m_cancel) {
        err = gpg_error(GPG_ERR_CANCELED);
    } else if (m_encrypt) {
        QStringList fingerprints;
        if (resolveRecipients(&fingerprints, &err)) {
            QStringList args{QStringLiteral("--encrypt"), QStringLiteral("--trust-model"), QStringLiteral("always")};
            if (m_armor)
                args << QStringLiteral("--armor");
            if (storesUncompressed())
                args << QStringLiteral("-z") << QStringLiteral("0");
            // The literal packet carries the original name, as gpg's own file encryption does.
            const QString name = QFileInfo(m_input.fileName()).fileName();
            if (!name.isEmpty())
                args << QStringLiteral("--set-filename") << name;
            for (const QString &fpr : std::as_const(fingerprints))
                args << QStringLiteral("--recipient") << fpr;
            err = runEngine(args, &engine);
        }
    } else {
        const QStringList args{QStringLiteral("--decrypt")};
        if (m_context) {
            onContextThread([this] { m_context->beginPasswordAttempts(); });
            for (int attempt = 1;; ++attempt) {
                err = runEngine(args, &engine);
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
            err = runEngine(args, &engine);
        }
    }

    // The sync that commit() needs before the rename, done here on the worker: for a big file it
    // may take a second the window should not wait.
    if (!err && !m_cancel && !m_writeFailed && fsync(m_output->handle()) != 0) {
        m_writeFailed = true;
        m_fileError = qt_error_string(errno);
    }
    if (!err && !m_encrypt && !engine.unsupportedAlgorithm.isEmpty()) {
        m_unsupportedAlgorithm = QString::fromUtf8(engine.unsupportedAlgorithm);
        err = gpg_error(GPG_ERR_UNSUPPORTED_ALGORITHM);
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
            // The recipients as GPGME's decryption result lists them.
            std::vector<_gpgme_recipient> recipients(size_t(engine.recipients.size()));
            for (size_t i = 0; i < recipients.size(); ++i) {
                const EngineRun::Recipient &from = engine.recipients.at(qsizetype(i));
                _gpgme_recipient &r = recipients[i];
                r = _gpgme_recipient{};
                qstrncpy(r._keyid, from.keyId.constData(), sizeof r._keyid);
                r.keyid = r._keyid;
                r.pubkey_algo = gpgme_pubkey_algo_t(from.algorithm);
                r.status = from.status;
                r.next = i + 1 < recipients.size() ? &recipients[i + 1] : nullptr;
            }
            m_decryptErrorText = GpgContext::decryptErrorText(err, recipients.empty() ? nullptr : recipients.data());
        }
    }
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
