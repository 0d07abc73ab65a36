#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <gpgme.h>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace GpgME {

class GpgContext;

// Encrypts or decrypts one file by streaming it through GnuPG, so memory stays flat whatever
// the file's size. GnuPG runs on the files themselves: the input is its standard input, its
// output goes through a pipe into a temporary file beside the target, which takes the target's
// name only on commit(). (GPGME's data objects cost several times GnuPG's own time on big
// files; GPGME only resolves the recipients here.) The operation may run on a worker thread
// (start()); password questions are still asked by the engine context on its own (GUI)
// thread, with its cache and retry rules, while the worker waits.
class FileOperation : public QObject
{
    Q_OBJECT

public:
    enum Outcome {
        Done,
        Cancelled,    // by cancel() or a cancelled password question
        InputFailed,  // the input could not be opened or read
        OutputFailed, // the temporary output could not be made or written
        EngineFailed, // GnuPG refused; error() tells why
    };

    // CONTEXT answers the password questions; without one they are cancelled.
    explicit FileOperation(GpgContext *context, QObject *parent = nullptr);
    // Waits for a running operation and discards an output that was not committed.
    ~FileOperation() override;

    // Opens INPUT, a readable regular file; false (InputFailed, fileErrorString()) otherwise.
    bool openInput(const QString &input);
    // Opens a temporary file in OUTPUT's folder; false (OutputFailed, fileErrorString()) when
    // that cannot be made.
    bool openOutput(const QString &output);

    // What the next run does. Encryption is to the keys with the ids in KEYIDS, always trusted;
    // content that is already compressed is stored as it is.
    void setEncrypt(const QStringList &keyIds, bool armor);
    void setDecrypt();
    enum Compression {
        CompressUnlessCompressed, // the default: content already compressed is stored as it is
        NeverCompress,
        AlwaysCompress,
    };
    void setCompression(Compression compression);

    // Runs the operation in the calling thread; true when the output is ready to commit.
    bool run();
    // Runs it on a worker thread; finished() follows on this object's thread.
    void start();
    bool isRunning() const;
    // Stops the operation soon; callable from any thread.
    void cancel();

    // Gives the finished output the target's name; false (OutputFailed) when the data did not
    // reach the disk.
    bool commit();
    // Removes the temporary output.
    void discard();

    Outcome outcome() const { return m_outcome; }
    gpgme_error_t error() const { return m_error; }
    QString fileErrorString() const { return m_fileError; }
    // The text for a failed decryption's "Error decrypting:" box, as text decryption words it.
    QString decryptErrorText() const { return m_decryptErrorText; }
    // The algorithm GnuPG does not support, when decryption stopped for that reason.
    QString unsupportedAlgorithm() const { return m_unsupportedAlgorithm; }
    qint64 inputSize() const { return m_inputSize; }
    // Whether the encryption stores the content uncompressed.
    bool storesUncompressed() const
    {
        return m_compression == NeverCompress || (m_compression == CompressUnlessCompressed && m_noCompress);
    }

    // True when HEAD, the first bytes of a file, starts one of the common compressed formats
    // (pictures, archives, compressed streams, audio and video containers).
    static bool isCompressed(const QByteArray &head);

signals:
    // Bytes of the input GnuPG has read so far; emitted from the thread that runs the operation,
    // a few times a second and once the input is read to its end.
    void progress(qint64 done, qint64 total);
    void finished();

private:
    struct EngineRun;
    // Runs bin/gpg with ARGUMENTS on the input (its standard input) into the temporary output,
    // answering its password questions; GnuPG's result as GPGME would report it.
    gpgme_error_t runEngine(const QStringList &arguments, EngineRun *run);
    bool resolveRecipients(QStringList *fingerprints, gpgme_error_t *err);
    gpgme_error_t askPassword(const EngineRun &run, int fd);
    void reportProgress(qint64 done, bool force);
    void onContextThread(const std::function<void()> &call);

    GpgContext *m_context;
    bool m_encrypt = true;
    bool m_armor = true;
    bool m_noCompress = false;
    Compression m_compression = CompressUnlessCompressed;
    QStringList m_keyIds;
    QFile m_input;
    std::unique_ptr<QSaveFile> m_output;
    qint64 m_inputSize = 0;
    QElapsedTimer m_clock;
    qint64 m_lastReportTime = 0;
    std::atomic<bool> m_cancel{false};
    bool m_writeFailed = false;
    bool m_readFailed = false;
    Outcome m_outcome = Done;
    gpgme_error_t m_error = 0;
    QString m_fileError;
    QString m_decryptErrorText;
    QString m_unsupportedAlgorithm;
    QThread *m_thread = nullptr;
};

} // namespace GpgME
