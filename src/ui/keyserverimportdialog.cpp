/*
 * Talks HKP over HTTP: an index search fills a table, and picking a row fetches that key and
 * imports it. A search goes from search() through the network reply to searchFinished(), which has
 * the body parsed into an IndexResponse and then shows either rows or a message. The import()
 * overloads meet in fetchKeys(), which sends one request per key id, and importFinished() filters
 * each reply through a throwaway gpg home before handing it to the context. Replies arrive
 * asynchronously and in no fixed order, so each carries its key id and server with it. The table
 * is also state: import() reads the key id back from its third column.
 */
#include "ui/keyserverimportdialog.h"

#include "app/appdir.h"
#include "app/gpghome.h"
#include "app/settings.h"
#include "gpg/gpgcontext.h"
#include "ui/keyimportdetaildialog.h"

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
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

constexpr int LineBufferSize = 1024; // one read takes at most 1023 bytes
// Pixels added to a row for each user id after the first, so a key with three user ids gets a row
// 32 pixels taller.
constexpr int ExtraUidHeight = 16;
constexpr quint16 DefaultHkpPort = 11371;
// One value for every dialog in the process; a change shows in the next URL built, not in requests
// already sent.
quint16 s_hkpPort = DefaultHkpPort;

// Names of the dynamic properties that fetchKeys() puts on a reply and importFinished() reads
// back. Several fetches can be under way at once, so a member variable could not tell them apart.
const char *const RequestedKeyProperty = "zorvaneRequestedKey";
const char *const KeyServerProperty = "zorvaneKeyServer";

// Walks a reply body line by line. Lines lose their "\n" or "\r\n".
class LineReader
{
public:
    // Keeps a reference, not a copy: the byte array must outlive the reader, so a temporary must
    // not be passed in.
    explicit LineReader(const QByteArray &data)
        : m_data(data)
    {
    }

    // A final newline does not produce an extra empty line: after "a\n" is read the position is 2,
    // which equals the size.
    bool atEnd() const { return m_pos >= m_data.size(); }

    // At most LIMIT - 1 bytes; the rest of a longer line comes back on the next call.
    QByteArray next(int limit = LineBufferSize)
    {
        // With the default limit, a line of 2000 bytes plus "\n" comes back as 1023 bytes and then
        // 977. A limit of 0 or less switches the cap off; a limit of 1 would return nothing and
        // not move on, so a loop on atEnd() would not end.
        const qsizetype start = m_pos;
        qsizetype end = m_data.indexOf('\n', start);
        // The end lies one past the newline, so the next read starts on the following line. A last
        // line without a newline runs to the end of the data.
        end = end < 0 ? m_data.size() : end + 1;
        if (limit > 0 && end - start > limit - 1)
            end = start + limit - 1;
        m_pos = end;
        return chop(m_data.mid(start, end - start));
    }

    // The next whole line, without moving on.
    QByteArray peekWhole() const
    {
        qsizetype end = m_data.indexOf('\n', m_pos);
        end = end < 0 ? m_data.size() : end + 1;
        return chop(m_data.mid(m_pos, end - m_pos));
    }

    void skipWhole()
    {
        // Steps over the same span that peekWhole() returned, with no length limit. Using next()
        // here instead would leave the tail of a long line to be read as a record.
        const qsizetype end = m_data.indexOf('\n', m_pos);
        m_pos = end < 0 ? m_data.size() : end + 1;
    }

private:
    static QByteArray chop(QByteArray line)
    {
        // The order matters: the "\r" of "\r\n" is the last byte only after the "\n" has gone. One
        // of each is removed at most, so other trailing blanks stay.
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        return line;
    }

    const QByteArray &m_data;
    qsizetype m_pos = 0;
};

int hexValue(char c)
{
    // Zero is a valid digit value, so callers must test for >= 0 and not for non-zero.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "%" and two hex digits in either case; a "%" without them stays as it is.
QByteArray percentDecoded(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Both digits must lie inside the field, so a trailing "%4" is copied as it is. For "%3A"
        // the digits give 3 * 16 + 10 = 58, the byte for ":".
        if (field.at(i) == '%' && i + 2 < field.size() && hexValue(field.at(i + 1)) >= 0
            && hexValue(field.at(i + 2)) >= 0) {
            out += char(hexValue(field.at(i + 1)) * 16 + hexValue(field.at(i + 2)));
            // Skips the two digits, and the loop's own step skips the "%". The output is not
            // scanned again, so "%253A" becomes "%3A" and not ":".
            i += 2;
        } else {
            out += field.at(i);
        }
    }
    return out;
}

// Split first, decode each field afterwards: an escaped ":" inside a user id must not split it.
QStringList splitRecord(const QByteArray &line)
{
    // The list has at least one entry even for an empty line, which is why parseIndexResponse()
    // can take the first field without checking.
    QStringList fields;
    const QList<QByteArray> raw = line.split(':');
    fields.reserve(raw.size());
    for (const QByteArray &f : raw)
        fields << QString::fromUtf8(percentDecoded(f));
    // The bytes are unescaped before they are read as UTF-8, because one character may be spread
    // over several escapes, as in "%C3%A9".
    return fields;
}

QString tagFor(const QString &flags)
{
    // Later tests overwrite earlier ones, so disabled beats revoked and revoked beats expired:
    // "er" gives revoked. Flags outside these three leave the tag empty, and an empty tag means
    // the row is not struck out.
    QString tag;
    if (flags.contains(QLatin1Char('e')))
        tag = QStringLiteral("expired");
    if (flags.contains(QLatin1Char('r')))
        tag = KeyServerImportDialog::tr("revoked");
    if (flags.contains(QLatin1Char('d')))
        tag = KeyServerImportDialog::tr("disabled");
    return tag;
}

QString gpgProgram()
{
    return AppDir::file(QStringLiteral("bin/gpg"));
}

// Runs gpg and blocks the calling thread until it ends or 30 seconds have passed. The exit code is
// not looked at: callers notice a failure only through missing output, and a program that does not
// start gives an empty result.
QByteArray runGpg(const QString &home, const QStringList &args, const QByteArray &input = QByteArray())
{
    QProcess proc;
    // HOME replaces the user's own gpg directory for this run. Batch mode without a terminal keeps
    // gpg from waiting for an answer that nobody can type.
    QStringList all{QStringLiteral("--homedir"), home, QStringLiteral("--batch"), QStringLiteral("--no-tty"),
                    QStringLiteral("--no-autostart")};
    all += args;
    proc.start(gpgProgram(), all);
    if (!proc.waitForStarted())
        return QByteArray();
    if (!input.isEmpty())
        proc.write(input);
    // Ends gpg's standard input once the pending data is written. Without this, a command that
    // reads to the end of its input would sit there until the timeout.
    proc.closeWriteChannel();
    proc.waitForFinished(30000);
    return proc.readAllStandardOutput();
}

QString normalisedKeyId(QString id)
{
    // Upper-casing comes before the prefix test so that one comparison covers "0x" and "0X": "
    // 0xab12 cd34" becomes "AB12CD34". Both fetchUrl() and keepRequestedKeys() rely on this form.
    id = id.trimmed().remove(QLatin1Char(' ')).toUpper();
    if (id.startsWith(QLatin1String("0X")))
        id.remove(0, 2);
    return id;
}

} // namespace

KeyServerImportDialog::KeyServerImportDialog(GpgME::GpgContext *ctx, KeyList *keyList, QWidget *parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_keyList(keyList)
{
    m_closeButton = createButton(tr("&Close"), SLOT(close()));
    // The string form of the slot names the import() overload without arguments, which takes the
    // selected row.
    m_importButton = createButton(tr("&Import"), SLOT(import()));
    m_searchButton = createButton(tr("&Search"), SLOT(search()));
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_importButton->setObjectName(QStringLiteral("importButton"));
    m_searchButton->setObjectName(QStringLiteral("searchButton"));

    // Return in the search field searches; as the first button in the focus chain, "&Close"
    // would otherwise take it as the dialog's default and close the dialog.
    for (QPushButton *button : {m_closeButton, m_importButton, m_searchButton})
        button->setAutoDefault(false);

    // This call and createKeysTable() create the widgets that the layout below places, so they
    // have to run before it.
    m_keyServerComboBox = createComboBox();
    m_searchLineEdit = new QLineEdit(this);
    m_searchLineEdit->setObjectName(QStringLiteral("searchLineEdit"));
    connect(m_searchLineEdit, &QLineEdit::returnPressed, this, &KeyServerImportDialog::search);

    auto *searchLabel = new QLabel(tr("Search string:"), this);
    auto *keyServerLabel = new QLabel(tr("Keyserver:"), this);

    createKeysTable();

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("messageLabel"));
    m_message->setTextFormat(Qt::PlainText); // a server's text is shown, never interpreted
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("iconLabel"));

    auto *messageLayout = new QHBoxLayout;
    messageLayout->addWidget(m_icon);
    messageLayout->addWidget(m_message);
    messageLayout->addStretch();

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

    m_searchLineEdit->setFocus();
    setWindowTitle(tr("Import Keys from Keyserver"));
    resize(700, 300);
    setModal(true);
}

QPushButton *KeyServerImportDialog::createButton(const QString &text, const char *member)
{
    auto *button = new QPushButton(text, this);
    // String-based connections are resolved at run time: a misspelt MEMBER still compiles and
    // merely leaves the button without effect, with a warning on the console.
    connect(button, SIGNAL(clicked()), this, member);
    return button;
}

QComboBox *KeyServerImportDialog::createComboBox()
{
    auto *comboBox = new QComboBox(this);
    comboBox->setObjectName(QStringLiteral("keyServerComboBox"));
    comboBox->setEditable(false);
    comboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    // The list is read once, while the dialog is being built. A server stored later by
    // rememberKeyServer() appears in dialogs created after that.
    Settings settings;
    comboBox->addItems(settings.value(SettingsKeys::KeyServerList).toStringList());
    const QString defaultKeyServer = settings.value(SettingsKeys::DefaultKeyServer).toString();
    // Exact and case-sensitive; no match leaves no entry current.
    int current = -1;
    for (int i = 0; i < comboBox->count(); ++i) {
        if (comboBox->itemText(i) == defaultKeyServer) {
            current = i;
            break;
        }
    }
    // With -1 the box shows nothing and its current text is empty until the user picks a server.
    comboBox->setCurrentIndex(current);
    return comboBox;
}

void KeyServerImportDialog::createKeysTable()
{
    m_keysTable = new QTableWidget(this);
    m_keysTable->setObjectName(QStringLiteral("keysTable"));
    // The column order is fixed across the class: showIndex() fills UID, creation date, key id and
    // tag as 0 to 3, and import() reads column 2. Moving a column means changing all of these
    // places.
    m_keysTable->setColumnCount(4);
    m_keysTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_keysTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_keysTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_keysTable->verticalHeader()->hide();
    m_keysTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_keysTable->horizontalHeader()->setStretchLastSection(true);
    m_keysTable->setHorizontalHeaderLabels({tr("UID"), tr("Creation date"), tr("KeyID"), tr("Tag")});
    // The lambda picks the overload without arguments. It ignores the cell position because
    // import() asks the table for its current row.
    connect(m_keysTable, &QTableWidget::cellActivated, this, [this](int, int) { import(); });
}

void KeyServerImportDialog::setMessage(const QString &text, bool error)
{
    m_message->setText(text);
    // An icon theme may lack the icon or be absent altogether. The label is then cleared, so that
    // the icon of an earlier message does not stay beside the new text.
    const QIcon themed = QIcon::fromTheme(error ? QStringLiteral("dialog-error") : QStringLiteral("dialog-information"));
    if (themed.isNull())
        m_icon->clear();
    else
        m_icon->setPixmap(themed.pixmap(32, 32));
}

quint16 KeyServerImportDialog::hkpPort()
{
    return s_hkpPort;
}

void KeyServerImportDialog::setHkpPort(quint16 port)
{
    s_hkpPort = port;
}

// An "http" entry speaks HKP on its own port; an "https" entry uses the standard port.
static QUrl lookupUrl(const QUrl &keyServer)
{
    // Only the scheme and host of the entry are carried over; a port, path or query written in it
    // is not used.
    QUrl url;
    url.setScheme(keyServer.scheme());
    url.setHost(keyServer.host());
    // No port is set for "https", so the scheme's default applies. Every other scheme, an empty
    // one included, gets the HKP port.
    if (keyServer.scheme() != QLatin1String("https"))
        url.setPort(KeyServerImportDialog::hkpPort());
    url.setPath(QStringLiteral("/pks/lookup"));
    return url;
}

QUrl KeyServerImportDialog::searchUrl(const QString &keyServer, const QString &text)
{
    // For the text "a&b" the query becomes "search=a%26b&op=index&options=mr", so the server still
    // sees three parameters.
    QUrl url = lookupUrl(QUrl(keyServer));
    // The search text is one query value, escaped whole: "&", "#", "+" or "=" in it are text.
    url.setQuery(QStringLiteral("search=") + QString::fromLatin1(QUrl::toPercentEncoding(text))
                     + QStringLiteral("&op=index&options=mr"),
                 QUrl::StrictMode);
    return url;
}

QUrl KeyServerImportDialog::fetchUrl(const QUrl &keyServer, const QString &keyId)
{
    // The "0x" is written here, which is why the id is normalised first: an id that already has
    // the prefix would otherwise carry it twice.
    QUrl url = lookupUrl(keyServer);
    url.setQuery(QStringLiteral("op=get&search=0x") + QString::fromLatin1(QUrl::toPercentEncoding(normalisedKeyId(keyId)))
                     + QStringLiteral("&options=mr"),
                 QUrl::StrictMode);
    return url;
}

void KeyServerImportDialog::search()
{
    // Each request has a manager of its own, released together with the reply in searchFinished().
    // As a child of the dialog it also goes when the dialog is destroyed in mid-request, and the
    // reply with it.
    auto *manager = new QNetworkAccessManager(this);
    QNetworkReply *reply = manager->get(QNetworkRequest(searchUrl(m_keyServerComboBox->currentText(), m_searchLineEdit->text())));
    connect(reply, &QNetworkReply::finished, this, &KeyServerImportDialog::searchFinished);
}

KeyServerImportDialog::IndexResponse KeyServerImportDialog::parseIndexResponse(const QByteArray &body, int httpStatus,
                                                                               bool failed)
{
    IndexResponse response;
    LineReader reader(body);
    const QByteArray firstLine = reader.next();

    const bool errorPage = firstLine.contains("Error");
    // An "Error" first line counts even under HTTP status 200, and a failed request is still read
    // for a reason. Whatever gets past this test is taken as an index.
    if (errorPage || failed || httpStatus >= 400) {
        // Old servers send an "Error" line and the reason on the next; newer ones answer with
        // an HTTP error whose body, plain or HTML, names the reason on some line.
        const QByteArray secondLine = errorPage ? reader.next() : QByteArray();
        // Known reasons are looked for in the whole body before the vaguer cases. A 404 page
        // saying "Not Found" counts as no keys, while a 500 with an empty body ends as
        // unreachable.
        if (body.contains("Too many responses"))
            response.outcome = IndexOutcome::TooManyResponses;
        else if (body.contains("No keys found"))
            response.outcome = IndexOutcome::NoKeysFound;
        else if (body.contains("Insufficiently specific words"))
            response.outcome = IndexOutcome::InsufficientlySpecific;
        else if (httpStatus == 404 && body.toLower().contains("not found"))
            response.outcome = IndexOutcome::NoKeysFound;
        else if (errorPage && !secondLine.trimmed().isEmpty()) {
            // Latin-1 maps every byte to a character, so a reason in an unknown encoding still
            // gives some text to show.
            response.outcome = IndexOutcome::ServerMessage;
            response.serverMessage = QString::fromLatin1(secondLine);
        } else
            response.outcome = IndexOutcome::Unreachable;
        return response;
    }

    // The first line is the info record; it is not needed.
    response.outcome = IndexOutcome::Keys;
    // True while the last entry in response.keys is the key that following uid records belong to.
    bool currentKey = false;
    bool strikeOut = false;
    while (!reader.atEnd()) {
        // Record types other than pub and uid match no branch below and are passed over.
        const QStringList fields = splitRecord(reader.next());
        const QString &type = fields.first();
        if (type == QLatin1String("pub")) {
            // pub:keyid:algo:keylen:creationdate:expirationdate:flags
            if (fields.size() < 2 || fields.at(1).isEmpty()) {
                // A pub record without a key id is dropped, and its user ids must go too. Without
                // this reset they would be added to the key before it.
                currentKey = false;
                continue;
            }
            IndexKey key;
            key.keyId = fields.at(1);
            const QString flags = fields.size() > 6 ? fields.at(6) : QString();
            key.tag = tagFor(flags);
            strikeOut = !key.tag.isEmpty();
            key.struckOut = strikeOut;
            // Fields are checked by count because servers may cut a record short. A time that is
            // empty or not a number leaves the date invalid, and showIndex() then shows an empty
            // cell.
            if (fields.size() > 4) {
                bool ok = false;
                const qlonglong secs = fields.at(4).toLongLong(&ok);
                if (ok)
                    key.created = QDateTime::fromSecsSinceEpoch(secs);
            }
            // The first user id follows its pub record. A key without one (servers drop
            // unverified user ids) must not swallow the next record.
            if (!reader.atEnd() && reader.peekWhole().startsWith("uid:")) {
                const QStringList uid = splitRecord(reader.peekWhole());
                reader.skipWhole();
                if (uid.size() > 1)
                    key.uids << uid.at(1);
            }
            response.keys << key;
            currentKey = true;
        } else if (type == QLatin1String("uid")) {
            // uid:user id:creationdate:expirationdate:flags
            if (!currentKey || fields.size() < 2)
                continue;
            // There is an entry to add to here, since currentKey becomes true only after a key has
            // been appended.
            response.keys.last().uids << fields.at(1);
        }
    }
    return response;
}

void KeyServerImportDialog::searchFinished()
{
    // sender() is set only while a signal is being delivered, so a direct call of this slot finds
    // no reply and does nothing.
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    // Deletion waits for the event loop because this code runs inside a signal of the reply. The
    // reply can still be read until the slot returns.
    reply->deleteLater();
    reply->manager()->deleteLater();

    // The old rows go before the outcome is known, so that after a failed search import() cannot
    // pick a key from the previous one.
    m_keysTable->clearContents();
    m_keysTable->setRowCount(0);

    // A network error does not end the slot: the body of an HTTP error often says why, and the
    // switch below then replaces the message set here. Without an HTTP answer the status attribute
    // is missing and reads as 0.
    const bool failed = reply->error() != QNetworkReply::NoError;
    const int httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (failed) {
        setMessage(tr("Couldn't contact keyserver!"), true);
        qDebug() << "keyserver search failed:" << int(reply->error());
    }

    const IndexResponse response = parseIndexResponse(reply->readAll(), httpStatus, failed);
    switch (response.outcome) {
    case IndexOutcome::TooManyResponses:
        setMessage(tr("Too many responses from keyserver!"), true);
        break;
    case IndexOutcome::NoKeysFound: {
        // Looks at the text now in the field. "DEADBEEF" is retried as "0xDEADBEEF"; an empty
        // field matches as well and is retried as "0x".
        static const QRegularExpression hexOnly(QStringLiteral("^[0-9A-Fa-f]*$"));
        if (hexOnly.match(m_searchLineEdit->text()).hasMatch()) {
            // Perhaps a key id without its "0x"; the new text holds an "x", so once only.
            setMessage(tr("No keys found, input may be kexId, retrying search with 0x."), true);
            // The field has to change before search() runs, because search() takes its text from
            // there.
            m_searchLineEdit->setText(m_searchLineEdit->text().prepend(QStringLiteral("0x")));
            search();
        } else {
            setMessage(tr("No keys found containing the search string!"), true);
        }
        break;
    }
    case IndexOutcome::InsufficientlySpecific:
        setMessage(tr("Insufficiently specific search string!"), true);
        break;
    case IndexOutcome::ServerMessage:
        setMessage(response.serverMessage, true);
        break;
    case IndexOutcome::Unreachable:
        setMessage(tr("Couldn't contact keyserver!"), true);
        break;
    case IndexOutcome::Keys:
        showIndex(response);
        break;
    }
}

void KeyServerImportDialog::showIndex(const IndexResponse &response)
{
    // The rows must exist before setItem() can place anything in them. An index without keys gives
    // an empty table and the message with a count of 0.
    m_keysTable->setRowCount(int(response.keys.size()));
    for (int row = 0; row < response.keys.size(); ++row) {
        const IndexKey &key = response.keys.at(row);
        auto *uid = new QTableWidgetItem(key.uids.join(QLatin1Char('\n')));
        auto *created = new QTableWidgetItem(
            key.created.isValid() ? QLocale().toString(key.created.toLocalTime(), QStringLiteral("dd. MMM. yyyy")) : QString());
        auto *keyId = new QTableWidgetItem(key.keyId);
        if (key.struckOut) {
            for (QTableWidgetItem *item : {uid, created, keyId}) {
                QFont font = item->font();
                font.setStrikeOut(true);
                item->setFont(font);
            }
        }
        m_keysTable->setItem(row, 0, uid);
        m_keysTable->setItem(row, 1, created);
        m_keysTable->setItem(row, 2, keyId);
        m_keysTable->setItem(row, 3, new QTableWidgetItem(key.tag));
        // User ids share one cell, separated by newlines, and the default row height fits one
        // line: two user ids add 16 pixels.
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
    // Covers a click on Import before any search, or with no row chosen.
    const int row = m_keysTable->currentRow();
    if (row < 0 || !m_keysTable->item(row, 2))
        return;
    const QString server = m_keyServerComboBox->currentText();
    const QString keyId = m_keysTable->item(row, 2)->text();
    fetchKeys(QStringList{keyId}, QUrl(server), server);
}

void KeyServerImportDialog::import(const QStringList &keyIds)
{
    // Takes the default from the settings at each call, whatever the combo box shows.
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
    // The ids are fetched independently: one failing does not stop the others, an id given twice
    // is fetched twice, and an empty list sends nothing.
    for (const QString &keyId : keyIds) {
        auto *manager = new QNetworkAccessManager(this);
        QNetworkReply *reply = manager->get(QNetworkRequest(fetchUrl(keyServer, keyId)));
        reply->setProperty(RequestedKeyProperty, keyId);
        reply->setProperty(KeyServerProperty, entry);
        connect(reply, &QNetworkReply::finished, this, &KeyServerImportDialog::importFinished);
    }
}

void KeyServerImportDialog::importFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    reply->deleteLater();
    reply->manager()->deleteLater();

    QByteArray data = reply->readAll();
    if (reply->error() != QNetworkReply::NoError) {
        setMessage(tr("Error while contacting keyserver!"), true);
        // Nobody reads the label of a dialog that fetches in the background.
        if (!isVisible())
            QMessageBox::critical(resultOwner(), windowTitle(), tr("Error while contacting keyserver!"));
        // The message box above runs its own event loop, during which the dialog can be destroyed,
        // so no member is touched after it.
        return;
    }
    // Everything from the first zero byte on is dropped. Armoured text contains none, so it passes
    // whole.
    const qsizetype zero = data.indexOf('\0');
    if (zero >= 0)
        data.truncate(zero);

    const QString keyServer = reply->property(KeyServerProperty).toString();
    // Becomes null if the dialog is destroyed during importKeys(). The lines after the check use
    // members and must not run in that case.
    QPointer<KeyServerImportDialog> self(this);
    importKeys(keepRequestedKeys(data, reply->property(RequestedKeyProperty).toString()));
    if (!self) // the result dialog's loop may outlive us
        return;
    setMessage(tr("Key imported"), false);
    rememberKeyServer(keyServer);
}

void KeyServerImportDialog::rememberKeyServer(const QString &keyServer)
{
    // The entry is empty when no server was chosen or no default is set, and an empty line must
    // not enter the list.
    if (keyServer.isEmpty())
        return;
    Settings settings;
    QStringList list = settings.value(SettingsKeys::KeyServerList).toStringList();
    // The comparison is by exact text, so the same host written with a trailing slash counts as
    // another entry. New ones go to the end and leave the existing order alone.
    if (!list.contains(keyServer, Qt::CaseSensitive)) {
        list << keyServer;
        settings.setValue(SettingsKeys::KeyServerList, list);
    }
}

void KeyServerImportDialog::importKeys(const QByteArray &data)
{
    const GpgImportInformation result = m_ctx->importKey(data);
    KeyImportDetailDialog dialog(m_ctx, result, resultOwner());
}

// A fetch for a signer runs with this dialog hidden (and perhaps the details dialog that
// started it closed): what it has to say goes over the nearest window the user can see.
QWidget *KeyServerImportDialog::resultOwner()
{
    if (isVisible())
        return this;
    // Climbs from window to window, not from widget to widget. With this dialog hidden and its
    // parent dialog closed, the search goes on to the window that owns that parent. If none is
    // visible, the dialog itself is the owner.
    for (QWidget *w = parentWidget(); w; w = w->window()->parentWidget()) {
        if (w->window()->isVisible())
            return w->window();
    }
    return this;
}

QByteArray KeyServerImportDialog::keepRequestedKeys(const QByteArray &data, const QString &keyId)
{
    // Accepts a short id, a long id or a full fingerprint, and nothing in between: 12 digits give
    // an empty result. The ids are compared by their ending below, so an empty or very short one
    // would match far too many keys.
    static const QRegularExpression hexId(QStringLiteral("^(?:[0-9A-F]{8}|[0-9A-F]{16}|[0-9A-F]{40})$"));
    const QString wanted = normalisedKeyId(keyId);
    if (!hexId.match(wanted).hasMatch() || data.isEmpty())
        return QByteArray();

    // Read the block in a scratch home of its own, keep what matches, hand back only that.
    QTemporaryDir scratch;
    // The directory is removed with everything in it when SCRATCH goes out of scope, on every
    // return path.
    if (!scratch.isValid() || !GpgHome::prepare(scratch.path()))
        return QByteArray();
    const QString home = scratch.path();
    runGpg(home, {QStringLiteral("--import")}, data);
    // Giving --with-fingerprint twice asks gpg for the fingerprints of subkeys as well, which the
    // subkey match needs. If the import above took nothing, there is nothing to match and the
    // result stays empty.
    const QByteArray listing = runGpg(home, {QStringLiteral("--with-colons"), QStringLiteral("--with-fingerprint"),
                                             QStringLiteral("--with-fingerprint"), QStringLiteral("--list-keys")});

    // Anyone can bind someone else's public key to their own key as a subkey, so a key whose
    // primary key is the asked one wins. Only signatures name a subkey, and a signing subkey
    // carries its owner's back-signature: that match counts when no primary key matched, and
    // only when one key alone holds it.
    QStringList primaries;
    QStringList primaryMatches;
    QStringList signingSubkeyMatches;
    // The fingerprint of the key being read: cleared at its pub line and set by the first fpr line
    // after it. The fpr lines that follow a sub line belong to that subkey.
    QString primary;
    bool inSubkey = false;
    bool signingSubkey = false;
    for (const QByteArray &line : listing.split('\n')) {
        const QList<QByteArray> f = line.split(':');
        // The fingerprint is the tenth field, so a shorter line, such as the empty one after the
        // last newline, has nothing to offer.
        if (f.size() < 10)
            continue;
        if (f.at(0) == "pub") {
            primary.clear();
            inSubkey = false;
        } else if (f.at(0) == "sub") {
            inSubkey = true;
            // The twelfth field lists capabilities, with "s" for signing. A line too short to have
            // it counts as not signing, which also resets the value left by the subkey before.
            signingSubkey = f.size() > 11 && f.at(11).contains('s');
        } else if (f.at(0) == "fpr") {
            const QString fpr = QString::fromLatin1(f.at(9)).toUpper();
            if (!inSubkey && primary.isEmpty()) {
                primary = fpr;
                primaries << fpr;
                // Short and long ids are the last 8 and 16 digits of a fingerprint, so one test of
                // the ending serves all three lengths.
                if (fpr.endsWith(wanted) && !primaryMatches.contains(fpr))
                    primaryMatches << fpr;
            } else if (inSubkey && signingSubkey && !primary.isEmpty() && fpr.endsWith(wanted)
                       && !signingSubkeyMatches.contains(primary)) {
                // Stores the primary fingerprint and not the subkey's own, because keys are kept
                // and deleted as a whole under their primary.
                signingSubkeyMatches << primary;
            }
        }
    }
    // Say key A has the asked fingerprint as its primary and key B holds it as a signing subkey: A
    // alone is kept. If only B and C hold it as a subkey, neither is, since nothing tells which
    // one is meant.
    QStringList keep = primaryMatches;
    if (keep.isEmpty() && signingSubkeyMatches.size() == 1)
        keep = signingSubkeyMatches;

    QByteArray kept;
    if (!keep.isEmpty()) {
        // An export by fingerprint would also take a key that holds it as a subkey: the others
        // leave the scratch home, and what is left goes out whole.
        QStringList others;
        for (const QString &fpr : std::as_const(primaries)) {
            if (!keep.contains(fpr))
                others << fpr;
        }
        // --yes answers the confirmation that batch mode cannot ask for. With no other keys
        // present the call is left out, as it would name nothing to delete.
        if (!others.isEmpty())
            runGpg(home, QStringList{QStringLiteral("--yes"), QStringLiteral("--delete-keys")} + others);
        // Without names gpg exports the entire keyring, so this must come after the deletion.
        kept = runGpg(home, {QStringLiteral("--armor"), QStringLiteral("--export")});
    }
    // Runs while the scratch directory still exists, and whether or not a key matched. The early
    // returns above come before gpg has been started.
    GpgHome::endAgent(home);
    return kept;
}
