#include "platform/ui/gridview.h"

#include "platform/app/guard.h"
#include "platform/db/displayformat.h"
#include "platform/ui/gridcellpainter.h"
#include "platform/ui/gridlocalizer.h"

#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QUrl>
#include <QVBoxLayout>
#include <climits>

class GridViewDelegate : public QStyledItemDelegate
{
public:
    explicit GridViewDelegate(GridView *view) : QStyledItemDelegate(view), m_view(view) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const GridViewColumn *col = index.column() < m_view->m_columns.size()
                                        ? &m_view->m_columns.at(index.column())
                                        : nullptr;
        DbGridCell cell;
        cell.painter = painter;
        cell.rect = option.rect;
        cell.row = index.row();
        cell.column = index.column();
        cell.field = m_view->m_model->fieldAt(index.column());
        cell.selected = option.state & QStyle::State_Selected;
        cell.gridFocused = m_view->m_table->hasFocus();
        if (m_view->OnCustomDrawCell && m_view->m_model->query()) {
            Query::RowPeek peek(m_view->m_model->query(), index.row());
            guarded([&] { m_view->OnCustomDrawCell(m_view, cell); });
            if (cell.handled)
                return;
        }
        const bool link = col && col->kind == GridViewColumn::Hyperlink;
        const bool memo = col && col->kind == GridViewColumn::Memo;
        if (!link && !memo) {
            const QString text = m_view->m_model->displayText(index.row(), index.column());
            if (option.textElideMode == Qt::ElideRight &&
                GridCellPainter::canPaint(text, m_view->m_model->alignment(index.column()))) {
                if (cell.background.isValid())
                    painter->fillRect(option.rect, cell.background);
                m_cells.paint(painter, option, text, m_view->m_model->alignment(index.column()),
                              cell.textColor);
                return;
            }
        }
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        if (cell.background.isValid())
            painter->fillRect(option.rect, cell.background);
        if (!link && !memo) {
            if (cell.textColor.isValid()) {
                o.palette.setColor(QPalette::Text, cell.textColor);
                o.palette.setColor(QPalette::HighlightedText, cell.textColor);
            }
            QStyledItemDelegate::paint(painter, o, index);
            return;
        }
        // Background and selection as usual, then the text ourselves.
        const QString text = o.text;
        o.text.clear();
        const QWidget *widget = m_view->m_table;
        widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, painter, widget);
        painter->save();
        QColor color = cell.textColor.isValid() ? cell.textColor
                       : cell.selected          ? o.palette.color(QPalette::HighlightedText)
                       : link                   ? QColor(0, 0, 200)
                                                : o.palette.color(QPalette::Text);
        painter->setPen(color);
        QFont f = o.font;
        f.setUnderline(link);
        painter->setFont(f);
        const QRect r = option.rect.adjusted(3, 1, -3, -1);
        if (memo)
            painter->drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        else
            painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                              painter->fontMetrics().elidedText(text, Qt::ElideRight, r.width()));
        painter->restore();
    }

private:
    GridView *m_view;
    mutable GridCellPainter m_cells;
};

// Captions of the bands above the column header.
class GridBandBar : public QWidget
{
public:
    explicit GridBandBar(GridView *view) : QWidget(view), m_view(view)
    {
        setFixedHeight(fontMetrics().height() + 10);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        for (int b = 0; b < m_view->m_bands.size(); ++b) {
            const QRect band = static_cast<BandedGridView *>(m_view)->bandRect(b);
            if (band.isEmpty())
                continue;
            const QRect r(band.x() - x(), 0, band.width(), height());
            QStyleOptionHeader o;
            o.initFrom(this);
            o.rect = r;
            o.text = m_view->m_bands.at(b);
            o.textAlignment = Qt::AlignCenter;
            style()->drawControl(QStyle::CE_Header, &o, &p, this);
        }
    }

private:
    GridView *m_view;
};

// Summaries under their columns.
class GridFooter : public QWidget
{
public:
    explicit GridFooter(GridView *view) : QWidget(view), m_view(view)
    {
        setFixedHeight(fontMetrics().height() + 8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window).darker(105));
        QHeaderView *h = m_view->m_table->horizontalHeader();
        const int offset = m_view->m_table->viewport()->mapTo(m_view, QPoint(0, 0)).x() - x();
        for (auto it = m_view->m_summaries.cbegin(); it != m_view->m_summaries.cend(); ++it) {
            if (h->isSectionHidden(it.key()))
                continue;
            const QRect r(offset + h->sectionViewportPosition(it.key()) + 3, 0,
                          h->sectionSize(it.key()) - 6, height());
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, m_view->footerText(it.key()));
        }
    }

private:
    GridView *m_view;
};

GridView::GridView(QWidget *parent)
    : QWidget(parent), m_model(new QueryModel(this)), m_table(new QTableView(this))
{
    m_model->setReadOnly(true);
    m_table->setModel(m_model);
    m_table->setItemDelegate(new GridViewDelegate(this));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->horizontalHeader()->setSortIndicatorShown(false);
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setFocusProxy(m_table);

    m_bandBar = new GridBandBar(this);
    m_bandBar->hide();
    m_footer = new GridFooter(this);
    m_footer->hide();
    m_emptyText = new QLabel(m_table->viewport());
    m_emptyText->setObjectName(QStringLiteral("emptyText"));
    m_emptyText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_emptyText->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_emptyText->setForegroundRole(QPalette::PlaceholderText);
    m_emptyText->hide();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bandBar);
    layout->addWidget(m_table);
    layout->addWidget(m_footer);

    QHeaderView *h = m_table->horizontalHeader();
    connect(h, &QHeaderView::sectionClicked, this, [this](int section) {
        if (OnColumnHeaderClick)
            guarded([this, section] { OnColumnHeaderClick(this, section); });
    });
    connect(h, &QHeaderView::sectionResized, this, &GridView::refreshDecorations);
    connect(h, &QHeaderView::geometriesChanged, this, &GridView::refreshDecorations);
    connect(m_table->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &GridView::refreshDecorations);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumns();
        refreshDecorations();
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &GridView::refreshDecorations);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &GridView::refreshDecorations);
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() >= m_columns.size() ||
            m_columns.at(index.column()).kind != GridViewColumn::Hyperlink)
            return;
        const QString link = index.data(Qt::DisplayRole).toString().trimmed();
        if (link.isEmpty())
            return;
        Q_EMIT hyperlinkClicked(link);
        if (m_openLinks)
            QDesktopServices::openUrl(QUrl::fromUserInput(link));
    });
    connect(m_table, &QTableView::doubleClicked, this, [this] {
        if (OnDblClick)
            guarded([this] { OnDblClick(this); });
    });
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                Query *q = m_model->query();
                if (m_syncing || !q || !current.isValid() || current.row() == q->currentRow())
                    return;
                guarded([&] { q->setCurrentRow(current.row()); });
            });
}

GridView::~GridView()
{
    // A grid that is a window of its own is hidden by QWidget's destructor, after this part of
    // the object is gone; the header and the table still signal while they hide.
    for (QObject *sender : {static_cast<QObject *>(m_table->horizontalHeader()),
                            static_cast<QObject *>(m_table->horizontalScrollBar()),
                            static_cast<QObject *>(m_table->selectionModel()),
                            static_cast<QObject *>(m_table), static_cast<QObject *>(m_model)})
        if (sender)
            sender->disconnect(this);
}

void GridView::setDataSource(DataSource *source)
{
    if (dataSource())
        disconnect(dataSource(), &DataSource::recordChanged, this, nullptr);
    m_model->setDataSource(source);
    if (source)
        connect(source, &DataSource::recordChanged, this, [this] {
            Query *q = m_model->query();
            if (!q || q->currentRow() < 0 || q->currentRow() >= m_model->rowCount())
                return;
            m_syncing = true;
            m_table->setCurrentIndex(m_model->index(q->currentRow(), qMax(0, focusedColumn())));
            m_syncing = false;
        });
}

void GridView::setColumns(const QList<GridViewColumn> &columns)
{
    m_columns = columns;
    m_sums.clear();
    QList<QueryModel::Column> cols;
    for (const GridViewColumn &c : columns)
        cols << QueryModel::Column{c.fieldName, c.caption, c.alignment, true};
    bool memo = false;
    for (const GridViewColumn &c : columns)
        memo = memo || c.kind == GridViewColumn::Memo;
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() * (memo ? 3 : 1) + 6);
    m_model->setColumns(cols);
}

void GridView::addColumn(const GridViewColumn &column)
{
    QList<GridViewColumn> all = m_columns;
    all << column;
    setColumns(all);
}

int GridView::columnIndex(const QString &fieldName) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int GridView::focusedColumn() const
{
    return m_table->currentIndex().column();
}

void GridView::setFocusedColumn(int column)
{
    const int row = qMax(0, m_table->currentIndex().row());
    if (m_model->rowCount() > 0)
        m_table->setCurrentIndex(m_model->index(row, column));
}

void GridView::setSortOrder(int column, ColumnSort sort)
{
    for (int i = 0; i < m_columns.size(); ++i)
        m_columns[i].sort = i == column ? sort : ColumnSort::None;
    QHeaderView *h = m_table->horizontalHeader();
    h->setSortIndicatorShown(sort != ColumnSort::None);
    if (sort != ColumnSort::None)
        h->setSortIndicator(column, sort == ColumnSort::Ascending ? Qt::AscendingOrder
                                                                  : Qt::DescendingOrder);
}

void GridView::setFooterSummary(int column, const GridSummary &summary)
{
    m_sums.remove(column);
    if (summary.kind == GridSummary::None)
        m_summaries.remove(column);
    else
        m_summaries.insert(column, summary);
    m_footer->setVisible(!m_summaries.isEmpty());
    m_footer->update();
}

bool GridView::footerVisible() const
{
    return !m_summaries.isEmpty();
}

QString GridView::footerText(int column) const
{
    const GridSummary s = m_summaries.value(column);
    Query *q = m_model->query();
    if (s.kind == GridSummary::None || !q || !q->isActive())
        return {};
    double value = 0;
    if (s.kind == GridSummary::Count) {
        value = q->recordCount();
    } else if (const Field *f = m_model->fieldAt(column)) {
        watchSums(q);
        const int rows = q->recordCount(); // reads every row first, which may change them
        if (const auto it = m_sums.constFind(column); it != m_sums.cend()) {
            value = *it;
        } else {
            for (int r = 0; r < rows; ++r)
                value += q->valueAt(r, f->index()).toDouble();
            m_sums.insert(column, value);
        }
    }
    return fmt::formatFloat(s.format, value);
}

void GridView::watchSums(Query *query) const
{
    if (m_sumsOf == query)
        return;
    for (const QMetaObject::Connection &c : std::as_const(m_sumsWatch))
        disconnect(c);
    m_sumsWatch.clear();
    m_sums.clear();
    m_sumsOf = query;
    const auto forget = [this] { forgetSums(); };
    m_sumsWatch << connect(query, &Query::opened, this, forget)
                << connect(query, &Query::closed, this, forget)
                << connect(query, &Query::rowsReset, this, forget)
                << connect(query, &Query::rowsFetched, this, forget)
                << connect(query, &Query::rowInserted, this, forget)
                << connect(query, &Query::rowRemoved, this, forget)
                << connect(query, &Query::rowChanged, this, forget)
                << connect(query, &Query::fieldChanged, this, forget);
}

void GridView::forgetSums() const
{
    if (m_sums.isEmpty())
        return;
    m_sums.clear();
    m_footer->update();
}

void GridView::applyColumns()
{
    for (int i = 0; i < m_columns.size(); ++i) {
        const GridViewColumn &c = m_columns.at(i);
        if (c.width > 0)
            m_table->setColumnWidth(i, c.width);
        m_table->setColumnHidden(i, !c.visible);
    }
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).sort != ColumnSort::None)
            setSortOrder(i, m_columns.at(i).sort);
}

void GridView::refreshDecorations()
{
    m_bandBar->update();
    m_footer->update();
    // The empty-grid text over the rows' area, while there is no row to show.
    const bool empty = m_model->rowCount() == 0 && m_model->columnCount() > 0;
    if (empty) {
        m_emptyText->setText(GridLocalizer::emptyGridText());
        m_emptyText->setGeometry(0, 6, m_table->viewport()->width(),
                                 m_emptyText->fontMetrics().height() + 4);
    }
    m_emptyText->setVisible(empty);
}

QString GridView::emptyText() const
{
    return m_emptyText->isHidden() ? QString() : m_emptyText->text();
}

void GridView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refreshDecorations();
}

void GridView::setBandsShown(bool shown)
{
    m_bandBar->setVisible(shown);
}

BandedGridView::BandedGridView(QWidget *parent) : GridView(parent)
{
    setBandsShown(true);
}

int BandedGridView::addBand(const QString &caption)
{
    m_bands << caption;
    update();
    return int(m_bands.size()) - 1;
}

QRect BandedGridView::bandRect(int band) const
{
    QHeaderView *h = table()->horizontalHeader();
    const int offset = table()->viewport()->mapTo(this, QPoint(0, 0)).x();
    int left = INT_MAX, right = INT_MIN;
    for (int i = 0; i < columnCount(); ++i) {
        if (column(i).band != band || h->isSectionHidden(i))
            continue;
        const int x = offset + h->sectionViewportPosition(i);
        left = qMin(left, x);
        right = qMax(right, x + h->sectionSize(i));
    }
    if (left > right)
        return {};
    return QRect(left, 0, right - left, table()->horizontalHeader()->height());
}
