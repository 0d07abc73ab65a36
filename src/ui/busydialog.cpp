#include "ui/busydialog.h"

#include "gpg/gpgcontext.h"
#include "ui/waitcursor.h"

#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>

BusyDialog::BusyDialog(QWidget *parent, const QString &text)
    : QDialog(parent, Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("busyDialog"));
    setWindowTitle(tr("Please wait"));
    setModal(true);
    auto *bar = new QProgressBar;
    bar->setRange(0, 0);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(text));
    layout->addWidget(bar);
}

void BusyDialog::run(QWidget *parent, GpgME::GpgContext *ctx, const QString &text, const std::function<void()> &work)
{
    BusyDialog dialog(parent, text);
    QThread *thread = QThread::create(work);
    // The worker's end arrives queued, through the dialog's own event loop; connected before
    // the start, so it cannot be missed.
    bool finished = false;
    connect(thread, &QThread::finished, &dialog, [&finished, &dialog] {
        finished = true;
        dialog.accept();
    });
    thread->start();
    // Escape or the window manager may close the dialog early; it stays until the end.
    while (!finished)
        dialog.exec();
    thread->wait();
    delete thread;
    if (ctx)
        ctx->showDeferredMessages();
}

void BusyDialog::runForKeys(QWidget *parent, GpgME::GpgContext *ctx, qsizetype keyCount, const QString &text,
                            const std::function<void()> &work)
{
    if (keyCount > ManyKeys) {
        run(parent, ctx, text, work);
        return;
    }
    WaitCursor wait;
    work();
}
