/*
 * Searches a keyserver, lists the keys it finds and fetches chosen ones into the keyring. One
 * search at a time lives in m_search and running fetches in m_fetches; those two fields decide
 * whether the dialog is busy, and updateBusy() has to follow each change to them. Answers arrive
 * through finished signals, and a request no longer held in its field is ignored, which is how
 * cancelling works. The import() overloads meet in fetchKeys(), whose requests end in
 * importFinished(), also while the dialog is hidden and working for another window.
 */
#include "ui/keys/keyserverimportdialog.h"

#include "core/settings.h"
#include "gpg/gpgcontext.h"
#include "net/hkpclient.h"
#include "net/hkprequest.h"
#include "ui/keys/keyimportdetaildialog.h"

#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableWidget>

namespace {

// Pixels added to a table row for each user id after the first.
constexpr int ExtraUidHeight = 16;

// Names of the dynamic properties that carry the key id and the server text on a request from
// fetchKeys() to importFinished(). Since several fetches may run at once, these can't be fields of
// the dialog.
const char *const RequestedKeyProperty = "zorvaneRequestedKey";
const char *const KeyServerProperty = "zorvaneKeyServer";

} // namespace

KeyServerImportDialog::KeyServerImportDialog(GpgME::GpgContext *ctx, KeyList *keyList, QWidget *parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_keyList(keyList)
{
    m_closeButton = createButton(tr("&Close"), SLOT(close()));
    // import() is overloaded; the slot string names the variant without arguments, which takes the
    // key from the table.
    m_importButton = createButton(tr("&Import"), SLOT(import()));
    m_searchButton = createButton(tr("&Search"), SLOT(search()));
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_importButton->setObjectName(QStringLiteral("importButton"));
    m_searchButton->setObjectName(QStringLiteral("searchButton"));
    m_cancelButton = createButton(tr("Cancel"), SLOT(cancelRequests()));
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));

    // Return in the search field searches; as the first button in the focus chain, "&Close"
    // would otherwise take it as the dialog's default and close the dialog.
    for (QPushButton *button : {m_closeButton, m_importButton, m_searchButton, m_cancelButton})
        button->setAutoDefault(false);

    m_keyServerComboBox = createComboBox();
    m_searchLineEdit = new QLineEdit(this);
    m_searchLineEdit->setObjectName(QStringLiteral("searchLineEdit"));
    // Return can start a search even while the Search button is disabled, so startSearch() must
    // cope with one already running.
    connect(m_searchLineEdit, &QLineEdit::returnPressed, this, &KeyServerImportDialog::search);

    auto *searchLabel = new QLabel(tr("Search string:"), this);
    auto *keyServerLabel = new QLabel(tr("Keyserver:"), this);

    createKeysTable();

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("messageLabel"));
    m_message->setTextFormat(Qt::PlainText); // a server's text is shown, never interpreted
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("iconLabel"));

    // Shown while a search or fetch is under way.
    m_busyBar = new QProgressBar(this);
    m_busyBar->setObjectName(QStringLiteral("busyBar"));
    // An empty range makes the bar show endless movement instead of a percentage, as the length of
    // an answer is not known beforehand.
    m_busyBar->setRange(0, 0);
    m_busyBar->setTextVisible(false);
    m_busyBar->setMaximumWidth(120);
    // The row keeps its height when Cancel comes and goes, so the table does not jump.
    m_message->setMinimumHeight(m_cancelButton->sizeHint().height());

    auto *messageLayout = new QHBoxLayout;
    messageLayout->addWidget(m_icon);
    messageLayout->addWidget(m_message);
    messageLayout->addStretch();
    messageLayout->addWidget(m_busyBar);
    messageLayout->addWidget(m_cancelButton);

    auto *buttonsLayout = new QHBoxLayout;
    buttonsLayout->addStretch();
    buttonsLayout->addWidget(m_importButton);
    buttonsLayout->addWidget(m_closeButton);

    auto *mainLayout = new QGridLayout;
    mainLayout->addWidget(searchLabel, 1, 0);
    mainLayout->addWidget(m_searchLineEdit, 1, 1);
    mainLayout->addWidget(m_searchButton, 1, 2);
    mainLayout->addWidget(keyServerLabel, 2, 0);
    mainLayout->addWidget(m_keyServerComboBox, 2, 1);
    mainLayout->addWidget(m_keysTable, 3, 0, 1, 3);
    mainLayout->addLayout(messageLayout, 4, 0, 1, 3);
    mainLayout->addLayout(buttonsLayout, 5, 0, 1, 3);
    setLayout(mainLayout);

    // Sets the idle look: no bar and no Cancel button. It touches the bar, the Cancel button and
    // the Search button, so it can't be called before they exist.
    updateBusy();
    // Close and Escape end what is under way; nobody would see its answer.
    connect(this, &QDialog::finished, this, &KeyServerImportDialog::cancelRequests);

    m_searchLineEdit->setFocus();
    setWindowTitle(tr("Import Keys from Keyserver"));
    resize(700, 300);
    setModal(true);
}

QPushButton *KeyServerImportDialog::createButton(const QString &text, const char *member)
{
    auto *button = new QPushButton(text, this);
    // The slot is given as a SLOT() string and looked up at run time: a misspelt name compiles and
    // leaves the button without effect, with just a warning from Qt.
    connect(button, SIGNAL(clicked()), this, member);
    return button;
}

QComboBox *KeyServerImportDialog::createComboBox()
{
    auto *comboBox = new QComboBox(this);
    comboBox->setObjectName(QStringLiteral("keyServerComboBox"));
    comboBox->setEditable(false);
    comboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    Settings settings;
    comboBox->addItems(settings.value(SettingsKeys::KeyServerList).toStringList());
    // The default server is stored apart from the list and need not be part of it.
    const QString defaultKeyServer = settings.value(SettingsKeys::DefaultKeyServer).toString();
    // Exact and case-sensitive; no match leaves no entry current.
    int current = -1;
    for (int i = 0; i < comboBox->count(); ++i) {
        if (comboBox->itemText(i) == defaultKeyServer) {
            current = i;
            break;
        }
    }
    // Called even with -1, because adding entries to an empty combo box makes the first one
    // current. With nothing current, currentText() is empty and the user has to pick a server.
    comboBox->setCurrentIndex(current);
    return comboBox;
}

void KeyServerImportDialog::createKeysTable()
{
    m_keysTable = new QTableWidget(this);
    m_keysTable->setObjectName(QStringLiteral("keysTable"));
    // The columns must exist before a resize mode can be set for one of them below.
    m_keysTable->setColumnCount(4);
    m_keysTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_keysTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_keysTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_keysTable->verticalHeader()->hide();
    m_keysTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_keysTable->horizontalHeader()->setStretchLastSection(true);
    m_keysTable->setHorizontalHeaderLabels({tr("UID"), tr("Creation date"), tr("KeyID"), tr("Tag")});
    // A lambda picks the import() without arguments; the activated cell is by then the current
    // one, so its row is the one imported.
    connect(m_keysTable, &QTableWidget::cellActivated, this, [this](int, int) { import(); });
}

void KeyServerImportDialog::setMessage(const QString &text, bool error)
{
    m_message->setText(text);
    // Where the platform has no icon theme the icon is null, and the label is cleared so that the
    // icon of an earlier message does not stay beside the new text.
    const QIcon themed = QIcon::fromTheme(error ? QStringLiteral("dialog-error") : QStringLiteral("dialog-information"));
    if (themed.isNull())
        m_icon->clear();
    else
        m_icon->setPixmap(themed.pixmap(32, 32));
}


bool KeyServerImportDialog::isBusy() const
{
    return m_search || !m_fetches.isEmpty();
}

void KeyServerImportDialog::deleteWhenIdle()
{
    // The flag is set before the check: with a fetch still running, importFinished() reads it and
    // deletes the dialog after the last one. The caller must not use the dialog once the event
    // loop runs again.
    m_deleteWhenIdle = true;
    if (!isBusy())
        deleteLater();
}

void KeyServerImportDialog::updateBusy()
{
    const bool busy = isBusy();
    m_busyBar->setVisible(busy);
    m_cancelButton->setVisible(busy);
    // Running fetches leave the button enabled, so a new search can start beside them.
    m_searchButton->setEnabled(!m_search);
}

void KeyServerImportDialog::search()
{
    // The message is set here and not in startSearch(), because the automatic retry in
    // searchFinished() starts a search under a message of its own.
    startSearch();
    setMessage(tr("Searching..."), false);
}

void KeyServerImportDialog::startSearch()
{
    // A newer search replaces the one under way. Once m_search points to the new request, a late
    // signal from the old one no longer matches and is dropped.
    if (m_search) {
        m_search->cancel();
        m_search->deleteLater();
    }
    m_search = new Hkp::Request(Hkp::searchUrl(m_keyServerComboBox->currentText(), m_searchLineEdit->text()),
                                Hkp::Request::IndexSizeLimit, this);
    connect(m_search, &Hkp::Request::finished, this, &KeyServerImportDialog::searchFinished);
    updateBusy();
}

void KeyServerImportDialog::cancelRequests()
{
    // This slot also runs when an idle dialog closes; returning early keeps the last message from
    // turning into "Cancelled."
    if (!m_search && m_fetches.isEmpty())
        return;
    if (m_search) {
        m_search->cancel();
        m_search->deleteLater();
        m_search = nullptr;
    }
    for (Hkp::Request *fetch : std::as_const(m_fetches)) {
        fetch->cancel();
        fetch->deleteLater();
    }
    // After this, importFinished() no longer finds these requests in the list and ignores any
    // signal still to come from them.
    m_fetches.clear();
    updateBusy();
    setMessage(tr("Cancelled."), false);
}

void KeyServerImportDialog::searchFinished()
{
    auto *request = qobject_cast<Hkp::Request *>(sender());
    // Drops a signal from a search that was cancelled or replaced.
    if (!request || request != m_search)
        return;
    // Deletion waits for the event loop, so the request can still be read below. The field is
    // cleared at once, so that updateBusy() sees an idle search and a retry does not cancel the
    // finished request.
    request->deleteLater();
    m_search = nullptr;
    updateBusy();

    // The old result goes before the answer is looked at, so a failed search never leaves keys of
    // an earlier one to be imported.
    m_keysTable->clearContents();
    m_keysTable->setRowCount(0);

    switch (request->failure()) {
    case Hkp::Request::Failure::TimedOut:
        setMessage(tr("Couldn't contact keyserver! (%1)").arg(tr("timed out")), true);
        return;
    case Hkp::Request::Failure::TooLarge:
        setMessage(tr("Couldn't contact keyserver! (%1)").arg(tr("answer too large")), true);
        return;
    case Hkp::Request::Failure::Network:
        setMessage(tr("Couldn't contact keyserver!"), true);
        qDebug() << "keyserver search failed:" << request->networkError();
        // Unlike the two cases above this goes on to the parser, because an HTTP error status
        // counts as a network error yet may come with a readable answer. The outcome found there
        // then replaces the message set here.
        break;
    case Hkp::Request::Failure::None:
        break;
    }

    const Hkp::IndexResponse response = Hkp::parseIndexResponse(request->body(), request->httpStatus(), request->failed());
    switch (response.outcome) {
    case Hkp::IndexOutcome::TooManyResponses:
        setMessage(tr("Too many responses from keyserver!"), true);
        break;
    case Hkp::IndexOutcome::NoKeysFound: {
        // An empty text matches as well. For DEADBEEF without a result the search is repeated once
        // as 0xDEADBEEF; if that finds nothing either, the x fails this pattern and the plain
        // message is shown.
        static const QRegularExpression hexOnly(QStringLiteral("^[0-9A-Fa-f]*$"));
        if (hexOnly.match(m_searchLineEdit->text()).hasMatch()) {
            // Perhaps a key id without its "0x"; the new text holds an "x", so once only.
            setMessage(tr("No keys found, input may be kexId, retrying search with 0x."), true);
            m_searchLineEdit->setText(m_searchLineEdit->text().prepend(QStringLiteral("0x")));
            startSearch();
        } else {
            setMessage(tr("No keys found containing the search string!"), true);
        }
        break;
    }
    case Hkp::IndexOutcome::InsufficientlySpecific:
        setMessage(tr("Insufficiently specific search string!"), true);
        break;
    case Hkp::IndexOutcome::ServerMessage:
        setMessage(response.serverMessage, true);
        break;
    case Hkp::IndexOutcome::Rejected:
        setMessage(tr("The keyserver answered: %1").arg(response.serverMessage), true);
        break;
    case Hkp::IndexOutcome::Unreachable:
        setMessage(tr("Couldn't contact keyserver!"), true);
        break;
    case Hkp::IndexOutcome::Keys:
        showIndex(response);
        break;
    }
}

void KeyServerImportDialog::showIndex(const Hkp::IndexResponse &response)
{
    // Rows must exist before items can be set in them; the table then owns the items.
    m_keysTable->setRowCount(int(response.keys.size()));
    for (int row = 0; row < response.keys.size(); ++row) {
        const Hkp::IndexKey &key = response.keys.at(row);
        // The user ids share one cell, one to a line, which is why the row is made taller below.
        auto *uid = new QTableWidgetItem(key.uids.join(QLatin1Char('\n')));
        auto *created = new QTableWidgetItem(
            key.created.isValid() ? QLocale().toString(key.created.toLocalTime(), tr("dd. MMM. yyyy")) : QString());
        auto *keyId = new QTableWidgetItem(key.keyId);
        // Id, date and user ids are struck through; the tag stays readable.
        if (key.struckOut) {
            for (QTableWidgetItem *item : {uid, created, keyId}) {
                QFont font = item->font();
                font.setStrikeOut(true);
                item->setFont(font);
            }
        }
        m_keysTable->setItem(row, 0, uid);
        m_keysTable->setItem(row, 1, created);
        // import() reads the key id back from this column, so the text must remain the id itself,
        // without decoration.
        m_keysTable->setItem(row, 2, keyId);
        m_keysTable->setItem(row, 3, new QTableWidgetItem(key.tag));
        // A key with three user ids gets 2 × 16 = 32 pixels on top of the normal height.
        if (key.uids.size() > 1)
            m_keysTable->setRowHeight(row, m_keysTable->rowHeight(row) + ExtraUidHeight * int(key.uids.size() - 1));
    }
    setMessage(tr("%1 keys found. Doubleclick a key to import it.").arg(response.keys.size()), false);
    // The Tag column takes the width that is left.
    for (int column = 0; column < 3; ++column)
        m_keysTable->resizeColumnToContents(column);
}

void KeyServerImportDialog::import()
{
    const int row = m_keysTable->currentRow();
    // No row is current before a search has brought results or after the table was emptied; then
    // there is nothing to import.
    if (row < 0 || !m_keysTable->item(row, 2))
        return;
    // The server is the one chosen at this moment, also if the choice was changed after the
    // search.
    const QString server = m_keyServerComboBox->currentText();
    const QString keyId = m_keysTable->item(row, 2)->text();
    fetchKeys(QStringList{keyId}, QUrl(server), server);
}

void KeyServerImportDialog::import(const QStringList &keyIds)
{
    // For callers with key ids but no server: the default from the settings is used, whatever the
    // combo box shows.
    const QString server = Settings().value(SettingsKeys::DefaultKeyServer).toString();
    fetchKeys(keyIds, QUrl(server), server);
}

void KeyServerImportDialog::import(const QStringList &keyIds, const QUrl &keyServer)
{
    fetchKeys(keyIds, keyServer, keyServer.toString());
}

// ENTRY is the server's text as the user knows it; it joins the server list on success.
void KeyServerImportDialog::fetchKeys(const QStringList &keyIds, const QUrl &keyServer, const QString &entry)
{
    // Each id gets a request of its own, so three ids mean three answers, each imported and
    // reported separately.
    for (const QString &keyId : keyIds) {
        auto *fetch = new Hkp::Request(Hkp::fetchUrl(keyServer, keyId), Hkp::Request::KeySizeLimit, this);
        fetch->setProperty(RequestedKeyProperty, keyId);
        fetch->setProperty(KeyServerProperty, entry);
        connect(fetch, &Hkp::Request::finished, this, &KeyServerImportDialog::importFinished);
        // importFinished() accepts just the requests in this list, so one that is not added would
        // have its answer thrown away.
        m_fetches << fetch;
    }
    // An empty list starts nothing and leaves the message and the busy state as they were.
    if (!keyIds.isEmpty()) {
        setMessage(tr("Fetching key..."), false);
        updateBusy();
    }
}

void KeyServerImportDialog::importFinished()
{
    auto *fetch = qobject_cast<Hkp::Request *>(sender());
    // removeOne() is check and bookkeeping in one: it fails for a fetch that was cancelled, and
    // otherwise takes it off the list, so that isBusy() below no longer counts it.
    if (!fetch || !m_fetches.removeOne(fetch))
        return;
    fetch->deleteLater();
    updateBusy();
    QPointer<KeyServerImportDialog> self(this); // the result dialog's loop may outlive us
    // Runs on every way out of this method, failures included. It tests self first, because the
    // members may not be read once the dialog is gone; self is declared earlier and so still
    // exists when the guard runs.
    const auto releaseWhenDone = qScopeGuard([&] {
        if (self && m_deleteWhenIdle && !isBusy())
            deleteLater();
    });

    if (fetch->failed()) {
        QString error = tr("Error while contacting keyserver!");
        if (fetch->failure() == Hkp::Request::Failure::TimedOut)
            error = tr("Error while contacting keyserver! (%1)").arg(tr("timed out"));
        else if (fetch->failure() == Hkp::Request::Failure::TooLarge)
            error = tr("Error while contacting keyserver! (%1)").arg(tr("answer too large"));
        setMessage(error, true);
        // Nobody reads the label of a dialog that fetches in the background.
        if (!isVisible())
            QMessageBox::critical(resultOwner(), windowTitle(), error);
        return;
    }
    QByteArray data = fetch->body();
    // The data is cut at the first null byte: of seven bytes with the null at index 3, the first
    // three remain.
    const qsizetype zero = data.indexOf('\0');
    if (zero >= 0)
        data.truncate(zero);

    // Copied before the import, whose result dialog runs a loop in which this dialog, and with it
    // the request as its child, may be destroyed.
    const QString keyServer = fetch->property(KeyServerProperty).toString();
    // The answer passes through keepRequestedKeys() together with the id asked for, and what that
    // returns is all that gets imported.
    const GpgImportInformation result = importKeys(Hkp::keepRequestedKeys(data, fetch->property(RequestedKeyProperty).toString()));
    if (!self)
        return;
    // A key already present can still gain something: with imported at 0 and one new signature
    // this is true, and the message says "Key imported". It is tested before unchanged for that
    // reason.
    const bool broughtIn = result.imported > 0 || result.new_user_ids > 0 || result.new_sub_keys > 0
        || result.new_signatures > 0 || result.new_revocations > 0;
    if (broughtIn) {
        setMessage(tr("Key imported"), false);
    } else if (result.unchanged > 0) {
        setMessage(tr("The key is already in the keyring."), false);
    } else {
        // The result dialog said "No keys found to import"; this says whose fault it was.
        setMessage(tr("The keyserver's answer held no matching key."), true);
        return;
    }
    // Reached when the server delivered the key, be it new or already known; a failed or useless
    // answer returns earlier, so such a server is not added to the list.
    rememberKeyServer(keyServer);
}

void KeyServerImportDialog::rememberKeyServer(const QString &keyServer)
{
    if (keyServer.isEmpty())
        return;
    Settings settings;
    QStringList list = settings.value(SettingsKeys::KeyServerList).toStringList();
    // Compared exactly, as in createComboBox(), so two spellings that differ by a trailing slash
    // become two entries. A combo box already filled is not updated; the entry appears in the next
    // dialog created.
    if (!list.contains(keyServer, Qt::CaseSensitive)) {
        list << keyServer;
        settings.setValue(SettingsKeys::KeyServerList, list);
    }
}

GpgImportInformation KeyServerImportDialog::importKeys(const QByteArray &data)
{
    const GpgImportInformation result = m_ctx->importKey(data);
    // The dialog may be destroyed while this one is open, so nothing after it touches a member:
    // the result is a local value, and the caller checks its own pointer before going on.
    KeyImportDetailDialog dialog(m_ctx, result, resultOwner());
    return result;
}

// A fetch for a signer runs with this dialog hidden (and perhaps the details dialog that
// started it closed): what it has to say goes over the nearest window the user can see.
QWidget *KeyServerImportDialog::resultOwner()
{
    if (isVisible())
        return this;
    // Climbs from window to window, not widget to widget: from a hidden key window it moves on to
    // that window's parent, until one is visible.
    for (QWidget *w = parentWidget(); w; w = w->window()->parentWidget()) {
        if (w->window()->isVisible())
            return w->window();
    }
    // Without any visible window this hidden dialog is the parent after all, so callers never get
    // null.
    return this;
}

