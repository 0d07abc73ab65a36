/*
 * Shows the context's keys in a searchable, checkable table and imports key data from files, text
 * or drops. Data flows from the context into Model, through Filter, to the view; sort requests go
 * back through Filter to Model, which reorders its row-to-key mapping and leaves the keys in
 * place. Check marks and folded search text are stored by key position, so sorting and filtering
 * do not disturb them. On a refresh the checked ids must be read before the rows are replaced and
 * set again afterwards. Imports share one static reader and one static runner, which picks a
 * worker or a direct call by size.
 */
#include "ui/keys/keylist.h"

#include "core/settings.h"
#include "gpg/gpgcontext.h"
#include "ui/busydialog.h"
#include "ui/keys/keyimportdetaildialog.h"
#include "ui/waitcursor.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QCollator>
#include <QContextMenuEvent>
#include <QDebug>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFont>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include <sys/stat.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// Lower case without accents, so that "muller" finds "Müller" and "ALICE@" finds "alice@".
QString foldForSearch(const QString &text)
{
    // Compatibility decomposition splits an accented letter into its base letter and a combining
    // mark, so "ü" becomes "u" plus a mark that the loop drops.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (!c.isMark())
            folded.append(c);
    }
    return folded.toCaseFolded();
}

} // namespace

// The rows of a key list. It holds a copy of the context's key list (implicitly shared, so
// several key lists cost one list), one check flag per key and the display order, instead of
// six table cells per key: a keyring of ten thousand keys stays small and refreshes fast.
class KeyList::Model : public QAbstractTableModel
{
public:
    explicit Model(QObject *parent)
        : QAbstractTableModel(parent)
        , m_secretIcon(QStringLiteral(":/kgpg_key2.png"))
    {
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // A flat table: cells have no children, so a valid parent has no rows.
        return parent.isValid() ? 0 : int(m_order.size());
    }

    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : 6;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Also turns away a row beyond the current order, which at() below must not be given.
        if (!index.isValid() || index.row() >= int(m_order.size()))
            return QVariant();
        const int keyIndex = m_order.at(index.row());
        const GpgKey &key = m_keys.at(keyIndex);
        switch (index.column()) {
        case CheckColumn:
            if (role == Qt::CheckStateRole)
                return m_checked.at(keyIndex) ? Qt::Checked : Qt::Unchecked;
            break;
        case SecretColumn:
            if (role == Qt::DecorationRole && key.privkey)
                return m_secretIcon;
            break;
        case NameColumn:
        case EmailColumn: {
            const QString &text = index.column() == NameColumn ? key.name : key.email;
            if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
                return text;
            // Only expired or revoked keys get a font of their own; for the others the view's font
            // applies.
            if (role == Qt::FontRole && (key.expired || key.revoked)) {
                QFont font;
                font.setStrikeOut(true);
                return font;
            }
            break;
        }
        case IdColumn:
            if (role == Qt::DisplayRole)
                return key.id;
            break;
        case FprColumn:
            if (role == Qt::DisplayRole)
                return key.fpr;
            break;
        }
        return QVariant();
    }

    // The way a click on a check box reaches the model. The flag is stored under the key's
    // position, so it stays with its key when the rows are sorted.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (!index.isValid() || index.column() != CheckColumn || role != Qt::CheckStateRole)
            return false;
        m_checked[m_order.at(index.row())] = value.toInt() == Qt::Checked;
        // The role list matters: KeyList forwards only changes that name the check state.
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        if (index.column() == CheckColumn)
            return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QVariant();
        switch (section) {
        case NameColumn:
            return KeyList::tr("Name");
        case EmailColumn:
            return KeyList::tr("EMail");
        case IdColumn:
            return QStringLiteral("id");
        case FprColumn:
            return QStringLiteral("fpr");
        // The check and secret-key columns get an empty title; the base class would give them a
        // number.
        default:
            return QString();
        }
    }

    // Reorders the rows without a reset, so selection and current row follow their keys. Each
    // persistent index is noted as a key position, the order is rebuilt, and the index is moved to
    // that key's new row.
    void sort(int column, Qt::SortOrder order) override
    {
        m_sortColumn = column;
        m_sortOrder = order;
        // Has to come before the persistent indexes are collected, because proxies and views may
        // create theirs in answer to this signal.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList persistent = persistentIndexList();
        QList<int> persistentKeys;
        persistentKeys.reserve(persistent.size());
        for (const QModelIndex &index : persistent)
            persistentKeys << m_order.at(index.row());

        sortOrder();

        // The inverse of m_order. If the order goes from 2,0,1 to 0,1,2, an index on row 0 held
        // key 2, and rowOfKey[2] sends it to row 2.
        QList<int> rowOfKey(m_keys.size());
        for (int row = 0; row < int(m_order.size()); ++row)
            rowOfKey[m_order.at(row)] = row;
        QModelIndexList moved;
        moved.reserve(persistent.size());
        for (int i = 0; i < int(persistent.size()); ++i)
            moved << index(rowOfKey.at(persistentKeys.at(i)), persistent.at(i).column());
        changePersistentIndexList(persistent, moved);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    // New rows, all unchecked, in the current sort order.
    void setKeys(const GpgKeyList &keys)
    {
        beginResetModel();
        m_keys = keys;
        // An empty cache makes matches() fold the new keys on the next search; a list of equal
        // length would otherwise keep the old texts.
        m_searchText.clear();
        // Sized before sortOrder() runs, since sorting by the check column reads these flags.
        m_checked = QList<bool>(m_keys.size(), false);
        m_order.resize(m_keys.size());
        // Starts from the context's own order, which the stable sort then keeps among equal keys.
        std::iota(m_order.begin(), m_order.end(), 0);
        sortOrder();
        endResetModel();
    }

    // Walks m_order rather than m_keys, so the ids come in display order, and knows nothing of the
    // filter.
    QStringList ids(bool onlyPrivate) const
    {
        QStringList result;
        for (int keyIndex : m_order) {
            if (m_checked.at(keyIndex) && (!onlyPrivate || m_keys.at(keyIndex).privkey))
                result << m_keys.at(keyIndex).id;
        }
        return result;
    }

    QString idAt(int row) const { return m_keys.at(m_order.at(row)).id; }

    // Whether the key in ROW matches the folded TEXT (name and address) or the HEX text (key
    // id and fingerprint, upper case without spaces).
    bool matches(int row, const QString &text, const QString &hex) const
    {
        // The size doubles as the validity mark: setKeys() empties the cache, so a mismatch means
        // it has to be filled. It is mutable because this query is const.
        if (m_searchText.size() != m_keys.size()) {
            // Folded once per key list, on the first search: typing then only compares.
            m_searchText.clear();
            m_searchText.reserve(m_keys.size());
            // The line break keeps a search text from matching across the end of the name and the
            // start of the address.
            for (const GpgKey &key : m_keys)
                m_searchText << foldForSearch(key.name) + QLatin1Char('\n') + foldForSearch(key.email);
        }
        const int keyIndex = m_order.at(row);
        if (m_searchText.at(keyIndex).contains(text))
            return true;
        // Needed because contains() is true for an empty string, which would let every key
        // through.
        if (hex.isEmpty())
            return false;
        const GpgKey &key = m_keys.at(keyIndex);
        return key.fpr.contains(hex) || key.id.contains(hex);
    }

    int checkedCount() const { return int(std::count(m_checked.cbegin(), m_checked.cend(), true)); }

    bool checkedAt(int row) const { return m_checked.at(m_order.at(row)); }

    // Takes ids rather than rows, since rows change with each refresh. Unknown ids are ignored,
    // and each key that shares a listed id is checked.
    void check(const QStringList &keyIdList)
    {
        const QSet<QString> keyIds(keyIdList.cbegin(), keyIdList.cend());
        for (int row = 0; row < int(m_order.size()); ++row) {
            const int keyIndex = m_order.at(row);
            // Keys already checked are passed over, so a signal goes out only for a real change.
            if (!m_checked.at(keyIndex) && keyIds.contains(m_keys.at(keyIndex).id)) {
                m_checked[keyIndex] = true;
                const QModelIndex cell = index(row, CheckColumn);
                emit dataChanged(cell, cell, {Qt::CheckStateRole});
            }
        }
    }

private:
    // Sorts key positions, not keys. Callers must wrap it in layout or reset signals, as it sends
    // none itself.
    void sortOrder()
    {
        const int column = m_sortColumn;
        // Names and addresses in the order of the user's language ("bob" before "Zed",
        // accented letters beside their base letters), not by code point.
        std::vector<QCollatorSortKey> keys;
        // Collation keys are made once per key instead of at every comparison, and are indexed by
        // position in m_keys, the same numbers that m_order holds.
        if (column == NameColumn || column == EmailColumn) {
            QCollator collator;
            keys.reserve(static_cast<size_t>(m_keys.size()));
            for (const GpgKey &k : std::as_const(m_keys))
                keys.push_back(collator.sortKey(column == NameColumn ? k.name : k.email));
        }
        const auto less = [this, column, &keys](int a, int b) {
            const GpgKey &ka = m_keys.at(a);
            const GpgKey &kb = m_keys.at(b);
            switch (column) {
            case CheckColumn:
                // False sorts before true, so ascending order puts unchecked rows first.
                return m_checked.at(a) < m_checked.at(b);
            case SecretColumn:
                return ka.privkey < kb.privkey;
            case NameColumn:
            case EmailColumn:
                return keys[static_cast<size_t>(a)].compare(keys[static_cast<size_t>(b)]) < 0;
            case IdColumn:
                return ka.id < kb.id;
            case FprColumn:
                return ka.fpr < kb.fpr;
            // A column outside the table makes all keys equal, and the stable sort then leaves the
            // order as it is.
            default:
                return false;
            }
        };
        // Descending order swaps the operands instead of reversing the result, so equal keys keep
        // their relative order in both directions.
        if (m_sortOrder == Qt::AscendingOrder)
            std::stable_sort(m_order.begin(), m_order.end(), less);
        else
            std::stable_sort(m_order.begin(), m_order.end(), [&less](int a, int b) { return less(b, a); });
    }

    GpgKeyList m_keys;
    mutable QStringList m_searchText; // by position in m_keys: folded name and address
    QList<bool> m_checked;  // by position in m_keys
    QList<int> m_order;     // row -> position in m_keys
    // Column and direction outlive setKeys(), so a refresh keeps the order the user chose.
    int m_sortColumn = NameColumn;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QIcon m_secretIcon;
};

// The rows the filter text lets through. Sorting stays with the key model, which orders
// all keys (the queries answer in that order), so this model keeps the source's order.
class KeyList::Filter : public QSortFilterProxyModel
{
public:
    Filter(Model *model, QObject *parent)
        : QSortFilterProxyModel(parent)
        , m_model(model)
    {
        // A changed check mark should not make the proxy sort or filter again; setText() asks for
        // that explicitly.
        setDynamicSortFilter(false);
        setSourceModel(model);
    }

    // The view calls this on a header click. The base class is left out, and the proxy follows the
    // model's layout signals instead.
    void sort(int column, Qt::SortOrder order) override { m_model->sort(column, order); }

    // Prepares two forms of the text: a folded one for name and address, and a hex one for id and
    // fingerprint. "0x12ab 34CD" gives the hex form "12AB34CD".
    void setText(const QString &text)
    {
        m_text = foldForSearch(text.trimmed());
        // Key ids and fingerprints as they are shown or pasted: "0x" in front, spaces between groups.
        QString hex = text.trimmed().toUpper();
        if (hex.startsWith(QLatin1String("0X")))
            hex.remove(0, 2);
        hex.remove(QLatin1Char(' '));
        bool isHex = !hex.isEmpty();
        for (const QChar c : hex)
            isHex &= c.isDigit() || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        // One character outside the hex digits rules the whole text out as an id: "Bob" is
        // searched only in names and addresses, while "abc" is searched in both ways.
        m_hex = isHex ? hex : QString();
        invalidateFilter();
    }

    // A text of blanks alone is trimmed to nothing and counts as no filter.
    bool isActive() const { return !m_text.isEmpty(); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override
    {
        // The empty-text test comes before matches(), so the folded cache is not built until
        // someone searches.
        return sourceParent.isValid() || m_text.isEmpty() || m_model->matches(sourceRow, m_text, m_hex);
    }

private:
    Model *m_model;
    QString m_text;
    QString m_hex;
};

// Filter is constructed from m_model, so m_model must stay declared before m_filter in the class.
// The rows arrive last, through refresh(), when view and connections are in place.
KeyList::KeyList(GpgME::GpgContext *ctx, QWidget *parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_model(new Model(this))
    , m_filter(new Filter(m_model, this))
    , m_filterEdit(new QLineEdit(this))
    , m_keyList(new QTableView(this))
    , m_popupMenu(new QMenu(this))
{
    m_filterEdit->setObjectName(QStringLiteral("keyFilterEdit"));
    m_filterEdit->setPlaceholderText(tr("Search keys"));
    m_filterEdit->setClearButtonEnabled(true);
    // Only a click or the shortcut brings the keyboard here; the editor keeps it otherwise.
    m_filterEdit->setFocusPolicy(Qt::ClickFocus);
    connect(m_filterEdit, &QLineEdit::textChanged, this, &KeyList::setFilterText);
    auto *clearAct = new QAction(m_filterEdit);
    clearAct->setShortcut(QKeySequence(Qt::Key_Escape));
    // Escape clears the field only while the field has the focus; elsewhere in the window the key
    // keeps its usual meaning.
    clearAct->setShortcutContext(Qt::WidgetShortcut);
    connect(clearAct, &QAction::triggered, m_filterEdit, &QLineEdit::clear);
    m_filterEdit->addAction(clearAct);
    auto *findAct = new QAction(this);
    findAct->setObjectName(QStringLiteral("findKeyAct"));
    findAct->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    findAct->setShortcutContext(Qt::WindowShortcut);
    connect(findAct, &QAction::triggered, this, &KeyList::focusFilter);
    // A shortcut works only once its action belongs to a widget, here the list itself.
    addAction(findAct);

    // Comes before the column settings below, because the header has no sections until a model is
    // set.
    m_keyList->setModel(m_filter);
    // The style's minimum would widen the narrow check and secret-key columns.
    m_keyList->horizontalHeader()->setMinimumSectionSize(20);
    m_keyList->setColumnWidth(CheckColumn, 24);
    m_keyList->setColumnWidth(SecretColumn, 20);
    m_keyList->setColumnHidden(IdColumn, true);
    m_keyList->setColumnHidden(FprColumn, true);
    m_keyList->verticalHeader()->hide();
    m_keyList->setShowGrid(false);
    m_keyList->setAlternatingRowColors(true);
    m_keyList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_keyList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_keyList->setFocusPolicy(Qt::NoFocus);
    m_keyList->horizontalHeader()->setStretchLastSection(true);
    // Sets the sort indicator first, as enabling sorting at once sorts by whatever column the
    // indicator names.
    m_keyList->sortByColumn(NameColumn, Qt::AscendingOrder);
    m_keyList->setSortingEnabled(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addWidget(m_filterEdit);
    layout->addWidget(m_keyList);

    connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &, const QModelIndex &,
                                                                  const QList<int> &roles) {
        if (roles.contains(Qt::CheckStateRole))
            emit checkedVisibilityChanged();
    });
    // A reset sends no dataChanged, yet it clears all check marks, so it is reported separately.
    connect(m_model, &QAbstractItemModel::modelReset, this, &KeyList::checkedVisibilityChanged);
    connect(m_ctx, &GpgME::GpgContext::keyDBChanged, this, &KeyList::refresh);
    setAcceptDrops(true);
    refresh();
}

KeyList::~KeyList() = default;

// Carries the check marks over by id: a key that is gone from the keyring loses its mark, and a
// new one starts unchecked.
void KeyList::refresh()
{
    const QStringList checked = getChecked();
    // The context has just rebuilt its cache (its own keyDBChanged receiver runs first), so
    // the rows come from there rather than from one more listing of the keyring.
    m_model->setKeys(m_ctx->getKeys());
    m_model->check(checked);
    // The proxy keeps no filter across a reset of its source.
    if (m_filter->isActive())
        m_filter->setText(m_filterEdit->text());
    // The signals sent during the steps above can show a passing state, such as no key checked
    // right after the reset. This one comes when marks and filter are both settled.
    emit checkedVisibilityChanged();
}

// A call from code with a new text only changes the field; textChanged then calls again with equal
// texts, and that second pass applies the filter. Field and filter thus stay in step.
void KeyList::setFilterText(const QString &text)
{
    if (m_filterEdit->text() != text)
        m_filterEdit->setText(text); // comes back here through textChanged
    else {
        m_filter->setText(text);
        emit checkedVisibilityChanged();
    }
}

QString KeyList::filterText() const
{
    return m_filterEdit->text();
}

void KeyList::focusFilter()
{
    m_filterEdit->setFocus(Qt::ShortcutFocusReason);
    m_filterEdit->selectAll();
}

int KeyList::checkedCount() const
{
    return m_model->checkedCount();
}

// Counts the checked rows that are shown and subtracts: with 5 checked and 2 of them visible, 3
// are hidden.
int KeyList::hiddenCheckedCount() const
{
    if (!m_filter->isActive())
        return 0;
    int shown = 0;
    const int rows = m_filter->rowCount();
    for (int row = 0; row < rows; ++row) {
        // Proxy rows are numbered without the hidden ones, so they must be mapped before the model
        // is asked.
        if (m_model->checkedAt(m_filter->mapToSource(m_filter->index(row, 0)).row()))
            ++shown;
    }
    return m_model->checkedCount() - shown;
}

QStringList KeyList::getChecked() const
{
    return m_model->ids(false);
}

QStringList KeyList::getPrivateChecked() const
{
    return m_model->ids(true);
}

// Walks the visible rows instead of taking the selection's own list, which need not be in row
// order. Whole rows are selected, so testing one column is enough.
QStringList KeyList::getSelected() const
{
    QStringList ids;
    const int rows = m_filter->rowCount();
    const QItemSelectionModel *selection = m_keyList->selectionModel();
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = m_filter->index(row, CheckColumn);
        if (selection->isSelected(index))
            ids << m_model->idAt(m_filter->mapToSource(index).row());
    }
    return ids;
}

void KeyList::setChecked(const QStringList &keyIds)
{
    if (!keyIds.isEmpty())
        m_model->check(keyIds);
}

void KeyList::setColumnWidth(int column, int width)
{
    m_keyList->setColumnWidth(column, width);
}

void KeyList::addMenuAction(QAction *act)
{
    m_popupMenu->addAction(act);
}

void KeyList::contextMenuEvent(QContextMenuEvent *event)
{
    m_popupMenu->exec(event->globalPos());
}

// Blocks twice: until the import is done, and then until the result dialog is closed.
void KeyList::importKeys(QByteArray inBuffer)
{
    const GpgImportInformation result = runImport(this, m_ctx, std::move(inBuffer));
    KeyImportDetailDialog dialog(m_ctx, result, this);
}

GpgImportInformation KeyList::runImport(QWidget *parent, GpgME::GpgContext *ctx, QByteArray bytes)
{
    GpgImportInformation result;
    // Exactly 262144 bytes still go the direct way; one byte more goes to the worker.
    if (bytes.size() > LargeImport) {
        // The lambda writes to result and moves from bytes, both locals here, so BusyDialog::run
        // must not return before the work has ended.
        BusyDialog::run(parent, ctx, tr("Importing keys..."), [&] { result = ctx->importKey(std::move(bytes)); });
    } else {
        WaitCursor wait;
        result = ctx->importKey(std::move(bytes));
    }
    return result;
}

bool KeyList::readImportFile(QWidget *parent, const QString &fileName, const QString &debugName, QByteArray *bytes)
{
    QFile file(fileName);
    // A pipe would block the window until someone writes to it, a device may never end.
    struct stat status {};
    // stat() follows links, so a link to a pipe counts as special too. If stat() fails, or names a
    // directory, the file goes on to open(), whose error text then gives the reason.
    const bool special = ::stat(QFile::encodeName(fileName).constData(), &status) == 0 && !S_ISREG(status.st_mode)
                         && !S_ISDIR(status.st_mode);
    if (!special && file.open(QIODevice::ReadOnly)) {
        *bytes = file.readAll();
        // readAll() also returns what it had read before an error, so the error state decides, not
        // the size; an empty file is a success.
        if (file.error() == QFileDevice::NoError)
            return true;
    }
    // Drops a partly read block, so the caller gets no bytes along with false.
    bytes->clear();
    qDebug().noquote() << QStringLiteral("Couldn't Open File: ") + debugName;
    // A dropped URL that is not a local file has an empty file name; the box then shows the URL
    // passed as debugName.
    const QString shownName = fileName.isEmpty() ? debugName : QDir::toNativeSeparators(fileName);
    // A special file was never opened, so the file object has no error text for it.
    showUnreadableFile(parent, tr("Couldn't read %1:").arg(shownName),
                       special ? tr("It is not a regular file.") : file.errorString());
    return false;
}

void KeyList::showUnreadableFile(QWidget *parent, const QString &text, const QString &reason)
{
    QMessageBox box(QMessageBox::Critical, tr("Import error"), text + QLatin1Char('\n') + reason, QMessageBox::Ok,
                    parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void KeyList::dragEnterEvent(QDragEnterEvent *event)
{
    // Without an accepted drag-enter event, Qt would deliver no drop to this widget.
    event->acceptProposedAction();
}

// Asks first unless the setting is off, then imports either each URL or, when there are none, the
// dropped text.
void KeyList::dropEvent(QDropEvent *event)
{
    QDialog dialog;
    dialog.setWindowTitle(tr("Import Keys"));
    auto *label = new QLabel(tr("You've dropped something on the keylist.\n zorvane will now try to import key(s).")
                             + QLatin1Char('\n'));
    auto *checkBox = new QCheckBox(tr("Always import without bothering."));
    auto *buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttonBox, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *vbox = new QVBoxLayout(&dialog);
    vbox->addWidget(label);
    vbox->addWidget(checkBox);
    vbox->addWidget(buttonBox);

    Settings settings;
    if (settings.value(SettingsKeys::GeneralConfirmImportKeys, true).toBool()) {
        if (dialog.exec() == QDialog::Rejected)
            return;
        // Ticking the box stores false, so later drops skip the question. Cancel returns earlier
        // and leaves the setting untouched.
        settings.setValue(SettingsKeys::GeneralConfirmImportKeys, !checkBox->isChecked());
    }

    const QMimeData *mimeData = event->mimeData();
    // URLs come first because a drag of files often carries their names as text as well.
    if (mimeData->hasUrls()) {
        const QList<QUrl> urls = mimeData->urls();
        for (const QUrl &url : urls) {
            // A file that cannot be read is named in a box and imports nothing; the others go on.
            QByteArray inBuffer;
            // Each file is imported by itself and shows its own result dialog before the next one
            // is read.
            if (readImportFile(this, url.toLocalFile(), url.toString(), &inBuffer))
                importKeys(inBuffer);
        }
    } else {
        importKeys(mimeData->text().toUtf8());
    }
}
