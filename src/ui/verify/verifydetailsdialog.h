#pragma once

#include <QDialog>
#include <QPointer>

class KeyList;
class QDialogButtonBox;
class QHBoxLayout;
class QPlainTextEdit;

namespace GpgME {
class GpgContext;
}

// Verifies a text again and shows one box per signature. Runs modally in its constructor and
// rebuilds itself on every keyring change for as long as it lives.
class VerifyDetailsDialog : public QDialog
{
    Q_OBJECT

public:
    VerifyDetailsDialog(QWidget *parent, GpgME::GpgContext *ctx, KeyList *keyList, QPlainTextEdit *edit);

private slots:
    void refresh();

private:
    GpgME::GpgContext *m_ctx;
    KeyList *m_keyList;
    QPointer<QPlainTextEdit> m_textPage;
    QHBoxLayout *m_mainLayout;
    QWidget *m_mainWidget = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
