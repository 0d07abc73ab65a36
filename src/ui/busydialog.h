#pragma once

#include <QDialog>

#include <functional>

namespace GpgME {
class GpgContext;
}

// A modal "please wait" dialog shown while engine work runs on a worker thread. The
// context's lock keeps GUI-thread engine calls waiting meanwhile, as during key generation.
class BusyDialog : public QDialog
{
    Q_OBJECT
public:
    // Work on more keys than this runs off the GUI thread.
    static constexpr qsizetype ManyKeys = 200;

    BusyDialog(QWidget *parent, const QString &text);

    // Runs WORK on a worker thread behind the dialog and returns when it is done; then shows
    // the error boxes the context could not show from the worker.
    static void run(QWidget *parent, GpgME::GpgContext *ctx, const QString &text, const std::function<void()> &work);
    // As run() for work on more than ManyKeys keys; fewer are done here, under the wait cursor.
    static void runForKeys(QWidget *parent, GpgME::GpgContext *ctx, qsizetype keyCount, const QString &text,
                           const std::function<void()> &work);
};
