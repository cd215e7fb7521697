#include "platform/report/reportdata.h"

#include "platform/db/databaseerror.h"
#include "platform/db/displayformat.h"
#include "platform/db/query.h"
#include "platform/db/resultreader.h"
#include "platform/db/rowcache.h"
#include "platform/db/rowstore.h"
#include "platform/error.h"

#include <QDataStream>
#include <QHash>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <deque>

namespace report {

namespace {

const QString kStreamLost =
    QStringLiteral("A conexão com o banco de dados foi perdida enquanto o relatório era gerado. "
                   "O relatório não foi gravado; tente novamente.");

} // namespace

// A pass over the statement's rows: the blocks still needed, the first row of the first of
// them, and how many rows the pass has read.
struct QueryReportData::Stream
{
    explicit Stream(DatabaseReader &owner) : reader(owner) {}
    QPointer<Database> database;
    sql::Statement statement;
    ParamBinder binder;
    int fields = 0;
    ResultReader reader;
    std::deque<std::unique_ptr<RowCache>> blocks;
    int firstHeld = 0;
    int read = 0;
    int expected = 0; // counted when the stream began
    int lastPass = -1; // rows of the last pass read to its end
    bool lost = false;
};

// Rows kept in a temporary file, a block of kBlockRows rows at a time, and the last blocks read
// back.
struct QueryReportData::Kept
{
    QTemporaryFile file;
    std::vector<qint64> blocks; // where each block starts in the file
    int rows = 0;
    int fields = 0;
    // The blocks read back last, most recent first.
    mutable std::deque<std::pair<int, std::unique_ptr<RowCache>>> loaded;
};

QueryReportData::QueryReportData(Query *query) : m_query(query) {}

QueryReportData::~QueryReportData()
{
    endStream();
}

int QueryReportData::rowCount()
{
    if (m_stream)
        return m_stream->lastPass >= 0 ? m_stream->lastPass : m_stream->expected;
    if (m_kept)
        return m_kept->rows;
    if (!m_query || !m_query->isActive())
        return 0;
    return m_query->recordCount();
}

int QueryReportData::fieldIndex(const QString &name) const
{
    if (!m_query || !m_query->isActive())
        return -1;
    const Field *f = m_query->findField(name);
    return f ? f->index() : -1;
}

QVariant QueryReportData::value(int row, int field) const
{
    if (m_stream)
        return blockOf(row).value((row - m_stream->firstHeld) % kBlockRows, field);
    if (m_kept)
        return row < 0 || row >= m_kept->rows
                   ? QVariant()
                   : keptBlock(row / kBlockRows).value(row % kBlockRows, field);
    return m_query->valueAt(row, field);
}

QString QueryReportData::text(int row, int field) const
{
    return m_query->field(field)->displayTextOf(value(row, field));
}

bool QueryReportData::readsOnItsOwn() const
{
    return m_query && m_query->isActive() && m_query->database() && !m_query->fetchedAll() &&
           !m_query->updatesPending() && m_query->statement().readsAgainAlike();
}

bool QueryReportData::beginStream()
{
    // Rows the query holds already, or changed here and not yet stored, are printed from it.
    if (!readsOnItsOwn())
        return false;
    // Its own result, if it is still reading one, would otherwise be read in full before the
    // first statement of the stream.
    m_query->setAsideUnreadRows();
    auto s = std::make_unique<Stream>(static_cast<DatabaseReader &>(*this));
    s->database = m_query->database();
    s->statement = m_query->statement();
    s->fields = m_query->fieldCount();
    // The parameters as they are now, for every pass.
    QHash<QString, QVariant> values;
    const ParamBinder binder = m_query->paramBinder();
    for (const QString &name : s->statement.parameterNames())
        values.insert(name.toUpper(), binder(name));
    s->binder = [values](const QString &name) { return values.value(name.toUpper()); };
    s->database->addReader(this);
    s->reader.setDatabase(s->database);
    m_stream = std::move(s);
    return true;
}

bool QueryReportData::stream()
{
    if (m_stream)
        return true;
    // Each layout reads the rows as they are when it begins.
    m_kept.reset();
    if (!beginStream())
        return false;
    auto ended = qScopeGuard([this] { endStream(); });
    QSqlQuery counted = m_stream->database->run(m_stream->statement.counted(), m_stream->binder);
    m_stream->expected = counted.next() ? counted.value(0).toInt() : 0;
    counted.finish();
    ended.dismiss();
    return true;
}

bool QueryReportData::keep()
{
    endStream();
    m_kept.reset();
    if (!beginStream())
        return false;
    const auto ended = qScopeGuard([this] { endStream(); });
    auto kept = std::make_unique<Kept>();
    kept->fields = m_stream->fields;
    if (!kept->file.open())
        throw Error(QStringLiteral("Não foi possível criar o arquivo temporário do relatório: %1")
                        .arg(kept->file.errorString()));
    QDataStream out(&kept->file);
    // One pass over the rows, each block written and let go.
    rewind();
    while (readBlock()) {
        const RowCache &block = *m_stream->blocks.back();
        kept->blocks.push_back(kept->file.pos());
        for (int r = 0; r < block.size(); ++r)
            for (int f = 0; f < kept->fields; ++f)
                out << block.value(r, f);
        if (out.status() != QDataStream::Ok)
            throw Error(QStringLiteral("Não foi possível gravar o arquivo temporário do "
                                       "relatório: %1")
                            .arg(kept->file.errorString()));
        m_stream->blocks.clear();
    }
    kept->rows = m_stream->read;
    m_kept = std::move(kept);
    return true;
}

const RowCache &QueryReportData::keptBlock(int index) const
{
    Kept &k = *m_kept;
    for (auto it = k.loaded.begin(); it != k.loaded.end(); ++it) {
        if (it->first == index) {
            if (it != k.loaded.begin())
                std::rotate(k.loaded.begin(), it, it + 1);
            return *k.loaded.front().second;
        }
    }
    // A layout reads a row, the one before it and the rows of a page: two blocks are enough.
    if (k.loaded.size() >= 2)
        k.loaded.pop_back();
    auto block = std::make_unique<RowCache>();
    block->reset(k.fields);
    if (!k.file.seek(k.blocks.at(size_t(index))))
        throw Error(QStringLiteral("Não foi possível ler o arquivo temporário do relatório: %1")
                        .arg(k.file.errorString()));
    QDataStream in(&k.file);
    const int rows = qMin(kBlockRows, k.rows - index * kBlockRows);
    RowStore &store = block->store();
    QVariant v;
    for (int r = 0; r < rows; ++r) {
        store.begin();
        for (int f = 0; f < k.fields; ++f) {
            in >> v;
            store.add(v);
        }
        block->addRead(store.finish());
    }
    if (in.status() != QDataStream::Ok)
        throw Error(QStringLiteral("Não foi possível ler o arquivo temporário do relatório: %1")
                        .arg(k.file.errorString()));
    k.loaded.emplace_front(index, std::move(block));
    return *k.loaded.front().second;
}

void QueryReportData::rewind()
{
    if (!m_stream)
        return;
    Stream &s = *m_stream;
    s.reader.stop();
    s.blocks.clear();
    s.firstHeld = s.read = 0;
    if (s.lost || !s.database)
        throw ConnectionLostError(kStreamLost);
    ResultReader::checkColumns(s.reader.start(s.statement, s.binder, 0), s.fields,
                               m_query ? m_query->objectName() : QString(), s.statement);
}

bool QueryReportData::hasRow(int row)
{
    if (!m_stream)
        return ReportData::hasRow(row);
    while (row >= m_stream->read && readBlock()) {
    }
    return row >= 0 && row < m_stream->read;
}

bool QueryReportData::readBlock()
{
    Stream &s = *m_stream;
    if (s.lost)
        throw ConnectionLostError(kStreamLost);
    if (!s.reader.reading()) {
        if (s.reader.cutShort())
            throw ConnectionLostError(kStreamLost);
        s.lastPass = s.read;
        return false;
    }
    auto block = std::make_unique<RowCache>();
    block->reset(s.fields);
    const int n = s.reader.read(kBlockRows, *block);
    if (n == 0) {
        s.lastPass = s.read;
        return false;
    }
    if (s.blocks.empty())
        s.firstHeld = s.read;
    s.blocks.push_back(std::move(block));
    s.read += n;
    return true;
}

const RowCache &QueryReportData::blockOf(int row) const
{
    const Stream &s = *m_stream;
    const int i = row < s.firstHeld ? -1 : (row - s.firstHeld) / kBlockRows;
    if (i < 0 || i >= int(s.blocks.size()) || row >= s.read)
        throw Error(QStringLiteral("Relatório: a linha %1 dos dados não está disponível.")
                        .arg(row + 1));
    return *s.blocks[size_t(i)];
}

void QueryReportData::releaseBefore(int row)
{
    if (!m_stream)
        return;
    Stream &s = *m_stream;
    // Only whole blocks go; every block but the last holds kBlockRows rows.
    while (s.blocks.size() > 1 && s.firstHeld + kBlockRows <= row) {
        s.blocks.pop_front();
        s.firstHeld += kBlockRows;
    }
}

int QueryReportData::heldRows() const
{
    if (m_kept) {
        int rows = 0;
        for (const auto &[index, block] : m_kept->loaded)
            rows += block->size();
        return rows;
    }
    if (!m_stream)
        return m_query ? m_query->loadedRowCount() : 0;
    int rows = 0;
    for (const std::unique_ptr<RowCache> &b : m_stream->blocks)
        rows += b->size();
    return rows;
}

void QueryReportData::endStream()
{
    if (!m_stream)
        return;
    std::unique_ptr<Stream> s = std::move(m_stream);
    s->reader.stop();
    if (s->database)
        s->database->removeReader(this);
}

void QueryReportData::connectionClosing()
{
    if (!m_stream)
        return;
    m_stream->reader.stop();
    m_stream->lost = true;
}

void QueryReportData::readUnread()
{
    // Another statement runs on the connection in the middle of a pass: the rest of the pass is
    // read now, and held.
    if (m_stream)
        while (readBlock()) {
        }
}

void QueryReportData::resultLost()
{
    if (!m_stream)
        return;
    m_stream->reader.abandon();
    m_stream->lost = true;
}

int TableReportData::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TableReportData::text(int row, int field) const
{
    const QVariant v = value(row, field);
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::Double:
        return fmt::plainNumber(v.toDouble());
    case QMetaType::QDate:
        return fmt::dateText(v.toDate());
    case QMetaType::QDateTime:
        return fmt::dateTimeText(v.toDateTime());
    default:
        return v.toString();
    }
}

QVariant RowView::value(const QString &field) const
{
    if (!isValid())
        return {};
    const int i = m_data->fieldIndex(field);
    return i < 0 ? QVariant() : m_data->value(m_row, i);
}

QString RowView::text(const QString &field) const
{
    if (!isValid())
        return {};
    const int i = m_data->fieldIndex(field);
    return i < 0 ? QString() : m_data->text(m_row, i);
}

} // namespace report
