#include "platform/report/reportlayout.h"

#include "platform/db/displayformat.h"
#include "platform/db/numbers.h"
#include "platform/error.h"
#include "platform/report/reportfont_p.h"

#include <QFontMetricsF>
#include <QHash>
#include <QScopeGuard>
#include <QTextLayout>
#include <optional>
#include <vector>

namespace report {
namespace {

using detail::DotsPerMm;
constexpr qreal Eps = 0.01; // mm

bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// Fonts and metrics of the styles a layout uses; the model lists the styles by index.
class Styles
{
public:
    explicit Styles(PageModel &model) : m_model(model) {}

    int indexOf(const TextStyle &style)
    {
        for (int i = 0; i < m_model.styles.size(); ++i)
            if (m_model.styles.at(i) == style)
                return i;
        m_model.styles.append(style);
        m_metrics.emplace_back(detail::fontFor(style));
        m_fonts.push_back(detail::fontFor(style));
        return int(m_model.styles.size()) - 1;
    }
    const QFontMetricsF &metrics(int style) const { return m_metrics.at(style); }
    const QFont &font(int style) const { return m_fonts.at(style); }

private:
    PageModel &m_model;
    std::vector<QFontMetricsF> m_metrics;
    std::vector<QFont> m_fonts;
};

// One line of text placed in `rect` by `alignment`; a text wider than the rectangle is cut
// with an ellipsis, and a rectangle without width takes the text's.
PageItem textItem(const QString &text, QRectF rect, Qt::Alignment alignment, int style,
                  const QFontMetricsF &fm, const QString &name)
{
    QString shown = text;
    if (shown.contains(u'\n') || shown.contains(u'\r'))
        shown = shown.simplified();
    qreal advance = fm.horizontalAdvance(shown);
    const qreal width = rect.width() * DotsPerMm;
    if (width <= 0) {
        rect.setWidth(advance / DotsPerMm);
    } else if (advance > width + 0.5) {
        shown = fm.elidedText(shown, Qt::ElideRight, width);
        advance = fm.horizontalAdvance(shown);
    }
    const qreal advanceMm = advance / DotsPerMm;
    qreal x = rect.left();
    if (alignment & Qt::AlignRight)
        x = rect.right() - advanceMm;
    else if (alignment & Qt::AlignHCenter)
        x = rect.left() + (rect.width() - advanceMm) / 2;
    const qreal ascent = fm.ascent() / DotsPerMm;
    const qreal lineHeight = fm.height() / DotsPerMm;
    qreal y = rect.top() + ascent;
    if (alignment & Qt::AlignBottom)
        y = rect.bottom() - fm.descent() / DotsPerMm;
    else if (alignment & Qt::AlignVCenter)
        y = rect.top() + (rect.height() - lineHeight) / 2 + ascent;

    PageItem item;
    item.kind = PageItem::Kind::Text;
    item.style = quint16(style);
    item.rect = rect;
    item.origin = QPointF(x, y);
    item.text = shown;
    item.name = name;
    return item;
}

// The lines a text wraps into at `width` pixels; line breaks in the text are kept, and a
// word longer than the line is broken.
QStringList wrapText(const QString &text, const QFont &font, qreal width)
{
    QStringList lines;
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const QStringList paragraphs = normalised.split(u'\n');
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString &paragraph : paragraphs) {
        if (paragraph.trimmed().isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.setCacheEnabled(false);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            QString part = paragraph.mid(line.textStart(), line.textLength());
            while (!part.isEmpty() && part.back().isSpace())
                part.chop(1);
            lines << part;
        }
        layout.endLayout();
    }
    // Trailing empty lines print nothing; leave them out.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

struct CompiledElement
{
    const Element *element = nullptr;
    int field = -1;
    int style = -1;
    bool hasFixed = false;
    PageItem fixed; // labels, images, lines and shapes: the same every time
};

struct CompiledBand
{
    const Band *band = nullptr;
    std::vector<CompiledElement> elements; // by their top edge
    bool usesData = false;
};

struct SystemRef
{
    int item;
    const Element *element;
};

// A band laid out for one row: its items with y from the band's top, x from the paper's edge.
struct Instance
{
    QList<PageItem> items;
    QList<SystemRef> system;
    qreal height = 0;
    BandKind kind = BandKind::Detail;
    int level = -1; // groups' bands: the group's index
    int row = -1;
    bool keepWithNext = false;
    bool pageBreak = false; // not a band: the next band starts a new page
};

// Where a layout can start again: the state between two rows at which nothing waits to be
// placed. What the page held so far is not kept; a layout started here delivers only pages
// begun after it.
struct Checkpoint
{
    int row = 0;    // the row the layout goes on with
    int pageNo = 0; // the page open then (or the last one finished)
    int lastRow = -1;
    bool pageOpen = false;
    qreal y = 0, bodyTop = 0, freshBodyTop = 0, bodyBottom = 0;
    qsizetype reprint = 0; // where the rows of the open groups' headers start in Notes::reprints
};

// Checkpoints of one layout, at most about one a page: when they grow too many, every other one
// is let go and they are kept that many pages further apart, so a report of any length holds
// a bounded number of them.
struct Notes
{
    static constexpr size_t Most = 1 << 16;
    std::vector<Checkpoint> points;
    std::vector<qint32> reprints; // per checkpoint, the header row of each group level (-1: none)
    int levels = 0;
    int spacing = 1; // pages between two checkpoints

    bool wants(int pageNo) const
    {
        return points.empty() || pageNo >= points.back().pageNo + spacing;
    }
    void thin()
    {
        std::vector<Checkpoint> kept;
        std::vector<qint32> keptReprints;
        for (size_t i = 0; i < points.size(); i += 2) {
            Checkpoint c = points[i];
            const qsizetype from = c.reprint;
            c.reprint = qsizetype(keptReprints.size());
            keptReprints.insert(keptReprints.end(), reprints.begin() + from,
                                reprints.begin() + from + levels);
            kept.push_back(c);
        }
        points = std::move(kept);
        reprints = std::move(keptReprints);
        spacing *= 2;
    }
    // The last checkpoint from which page `page` (1-based) is delivered whole.
    const Checkpoint *before(int page) const
    {
        auto it = std::partition_point(points.begin(), points.end(),
                                       [page](const Checkpoint &c) { return c.pageNo < page; });
        return it == points.begin() ? nullptr : &*(it - 1);
    }
};

// Which pages a run of the layout delivers, and how.
struct Run
{
    int first = 1, last = 0;   // pages delivered (1-based; last 0: to the end)
    int pageCount = 0;         // known total for "page X of Y", 0 when not yet known
    bool geometryOnly = false; // data and system texts left empty: page breaks only
    const Checkpoint *from = nullptr;
    const Notes *fromNotes = nullptr;
    Notes *notes = nullptr; // checkpoints are recorded here
    bool progress = true;   // the options' progress is told and may cancel
};

class Layouter
{
public:
    Layouter(const ReportDefinition &def, ReportData *data, const LayoutOptions &options)
        : m_def(def), m_data(data), m_options(options), m_styles(m_meta)
    {
        m_meta.title = def.title;
        m_meta.page = def.page;
        m_pageSize = def.page.pageSize();
        m_usesPageCount = usesPageCount();
        compileAll();
    }

    const PageModel &meta() const { return m_meta; }
    bool usesPageCountValue() const { return m_usesPageCount; }
    int rowCount() const { return m_rows; }
    // Lays out as `run` says; returns the number of pages when it reached the end.
    int run(const Run &run, PageSink *sink);
    // Row progress over the whole of what the caller does: this run's rows are told as
    // `offset + row * scale`, out of `total`.
    void setProgressScale(qreal offset, qreal scale, int total)
    {
        m_progressOffset = offset, m_progressScale = scale, m_progressTotal = total;
    }

private:
    bool usesPageCount() const;
    void compileAll();
    CompiledBand compile(const Band &band);
    Instance render(const CompiledBand &band, int row);
    QString dataText(const CompiledElement &c, int row) const;
    QString systemText(const Element &e, int pageCount) const;
    void finishSystemItem(PageItem &item, const Element &e, int pageCount) const;

    void reset();
    void restore(const Checkpoint &c, const Notes &notes);
    void note(int row);
    void openGroups(int from, int row);
    void closeGroups(int downTo, int row);
    void push(Instance &&instance);
    void pushPageBreak();
    void flushBlock();
    void place(Instance &&instance);
    void placeNow(Instance &&instance);
    void append(Instance &instance, qreal top);
    void breakPage();
    void startPage(int row);
    void finishPage(bool last);
    bool pageHasBody() const { return m_pageOpen && m_y > m_bodyTop + Eps; }
    qreal available() const { return m_bodyBottom - m_y; }
    qreal freshBodyHeight() const { return m_bodyBottom - m_freshBodyTop; }
    void reportProgress(int row);
    Instance groupHeader(int level, int row);
    // The first row that what waits to be placed, or the page under way, may still read, with
    // `row` about to be laid out.
    int firstRowNeeded(int row) const;

    const ReportDefinition &m_def;
    ReportData *m_data;
    const LayoutOptions &m_options;
    PageModel m_meta;
    Styles m_styles;
    QSizeF m_pageSize;
    bool m_usesPageCount = false;
    int m_rows = 0;

    CompiledBand m_pageHeader, m_columnHeader, m_detail, m_summary, m_pageFooter;
    std::vector<CompiledBand> m_groupHeaders, m_groupFooters;
    std::vector<int> m_groupFields;

    // The run under way.
    Run m_run;
    PageSink *m_sink = nullptr;
    bool m_done = false; // the run's last page was delivered
    qreal m_progressOffset = 0, m_progressScale = 1;
    int m_progressTotal = -1;

    std::vector<bool> m_groupStarted;
    std::vector<std::optional<Instance>> m_reprint; // placed headers of open groups

    // Keep-together blocks collect their bands before placing them.
    int m_blockLevel = -1;
    std::vector<Instance> m_block;
    // A group header waits for the band after it, so the two stay on one page.
    std::vector<Instance> m_held;

    Page m_page;
    bool m_pageOpen = false;
    int m_pageNo = 0;
    int m_lastRow = -1;
    qreal m_y = 0;
    qreal m_bodyTop = 0;
    qreal m_freshBodyTop = 0;
    qreal m_bodyBottom = 0;
    QList<SystemRef> m_pageSystem;
};

bool Layouter::usesPageCount() const
{
    for (Band *b : const_cast<ReportDefinition &>(m_def).bands())
        for (const Element &e : b->elements)
            if (e.kind == Element::Kind::System &&
                (e.systemValue == SystemValue::PageCount ||
                 e.systemValue == SystemValue::PageNumberOfCount))
                return true;
    return false;
}

void Layouter::compileAll()
{
    m_rows = m_data ? m_data->rowCount() : 0;
    m_pageHeader = compile(m_def.pageHeader);
    m_columnHeader = compile(m_def.columnHeader);
    m_detail = compile(m_def.detail);
    m_summary = compile(m_def.summary);
    m_pageFooter = compile(m_def.pageFooter);
    for (const Group &g : m_def.groups) {
        m_groupHeaders.push_back(compile(g.header));
        m_groupFooters.push_back(compile(g.footer));
        m_groupFields.push_back(m_data ? m_data->fieldIndex(g.field) : -1);
    }
}

CompiledBand Layouter::compile(const Band &band)
{
    CompiledBand cb;
    cb.band = &band;
    const qreal left = m_def.page.margins.left();
    for (const Element &e : band.elements) {
        if (!e.visible)
            continue;
        CompiledElement c;
        c.element = &e;
        const QRectF rect = e.rect.translated(left, 0);
        switch (e.kind) {
        case Element::Kind::Label:
            c.style = m_styles.indexOf(e.style);
            c.fixed =
                textItem(e.text, rect, e.alignment, c.style, m_styles.metrics(c.style), e.name);
            c.hasFixed = true;
            break;
        case Element::Kind::DataText:
        case Element::Kind::Memo:
            c.style = m_styles.indexOf(e.style);
            c.field = m_data && !e.field.isEmpty() ? m_data->fieldIndex(e.field) : -1;
            cb.usesData = true;
            break;
        case Element::Kind::System:
            c.style = m_styles.indexOf(e.style);
            break;
        case Element::Kind::Image: {
            if (e.image.isNull())
                continue;
            PageItem item;
            item.kind = PageItem::Kind::Image;
            item.name = e.name;
            QRectF target = rect;
            if (e.keepAspect) {
                const QSizeF size = QSizeF(e.image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
                target.setSize(size);
                if (e.alignment & Qt::AlignRight)
                    target.moveRight(rect.right());
                else if (e.alignment & Qt::AlignHCenter)
                    target.moveLeft(rect.left() + (rect.width() - size.width()) / 2);
                target.moveTop(rect.top() + (rect.height() - size.height()) / 2);
            }
            item.rect = target;
            item.image = int(m_meta.images.size());
            m_meta.images.append(e.image);
            c.fixed = item;
            c.hasFixed = true;
            break;
        }
        case Element::Kind::Line:
        case Element::Kind::Shape: {
            PageItem item;
            item.kind = e.kind == Element::Kind::Line ? PageItem::Kind::Line : PageItem::Kind::Rect;
            item.name = e.name;
            item.rect = rect;
            item.lineWidth = e.lineWidth;
            item.penStyle = e.penStyle;
            item.lineColor = e.lineColor;
            item.fillColor = e.fillColor;
            c.fixed = item;
            c.hasFixed = true;
            break;
        }
        }
        cb.elements.push_back(std::move(c));
    }
    std::stable_sort(cb.elements.begin(), cb.elements.end(), [](const auto &a, const auto &b) {
        return a.element->rect.top() < b.element->rect.top();
    });
    return cb;
}

QString Layouter::dataText(const CompiledElement &c, int row) const
{
    const Element &e = *c.element;
    if (e.compute)
        return e.compute(RowView(m_data, row));
    if (c.field < 0 || row < 0)
        return {};
    if (e.format.isEmpty())
        return m_data->text(row, c.field);
    const QVariant v = m_data->value(row, c.field);
    if (isNull(v))
        return {};
    if (num::isNumberType(v.metaType().id()))
        return fmt::formatFloat(e.format, v.toDouble());
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate().toString(e.format);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(e.format);
    default:
        return m_data->text(row, c.field);
    }
}

QString Layouter::systemText(const Element &e, int pageCount) const
{
    switch (e.systemValue) {
    case SystemValue::PageNumber:
        return e.text + QString::number(m_pageNo);
    case SystemValue::PageCount:
        return e.text + QString::number(pageCount);
    case SystemValue::PageNumberOfCount:
        return e.text + QStringLiteral("%1 de %2").arg(m_pageNo).arg(pageCount);
    case SystemValue::PrintDateTime:
        return e.text + m_options.printTime.toString(
                            e.format.isEmpty() ? QStringLiteral("dd/MM/yyyy hh:mm") : e.format);
    }
    return {};
}

void Layouter::finishSystemItem(PageItem &item, const Element &e, int pageCount) const
{
    const QRectF rect =
        e.rect.translated(item.rect.left() - e.rect.left(), item.rect.top() - e.rect.top());
    PageItem made = textItem(systemText(e, pageCount), rect, e.alignment, item.style,
                             m_styles.metrics(item.style), e.name);
    made.band = item.band;
    made.row = item.row;
    item = made;
}

Instance Layouter::render(const CompiledBand &cb, int row)
{
    Instance inst;
    inst.kind = cb.band->kind;
    inst.row = row;
    if (!cb.band->visible)
        return inst;
    if (cb.band->beforePrint && !cb.band->beforePrint(RowView(m_data, row)))
        return inst;

    struct Stretch
    {
        qreal bottom; // design bottom
        qreal push;   // how far what lies below it moves
    };
    std::vector<Stretch> stretches;
    std::vector<std::pair<int, const Element *>> followers; // items that grow with the band
    qreal maxPush = 0;
    qreal bottom = 0;
    const qreal left = m_def.page.margins.left();

    for (const CompiledElement &c : cb.elements) {
        const Element &e = *c.element;
        qreal shift = 0;
        for (const Stretch &s : stretches)
            if (e.rect.top() >= s.bottom - Eps)
                shift = qMax(shift, s.push);
        const QRectF rect = e.rect.translated(left, shift);

        if (c.hasFixed) {
            PageItem item = c.fixed;
            item.rect.translate(0, shift);
            item.origin += QPointF(0, shift);
            item.band = inst.kind;
            item.row = row;
            if (e.stretchWithBand)
                followers.emplace_back(int(inst.items.size()), &e);
            else
                bottom = qMax(bottom, item.rect.bottom());
            inst.items.append(std::move(item));
            continue;
        }
        switch (e.kind) {
        case Element::Kind::DataText: {
            if (m_run.geometryOnly) {
                // Where it goes is all that a count of pages needs.
                PageItem item;
                item.style = quint16(c.style);
                item.rect = rect;
                item.band = inst.kind;
                item.row = row;
                bottom = qMax(bottom, item.rect.bottom());
                inst.items.append(std::move(item));
                break;
            }
            PageItem item = textItem(dataText(c, row), rect, e.alignment, c.style,
                                     m_styles.metrics(c.style), e.name);
            item.band = inst.kind;
            item.row = row;
            bottom = qMax(bottom, item.rect.bottom());
            inst.items.append(std::move(item));
            break;
        }
        case Element::Kind::System: {
            PageItem item;
            item.style = quint16(c.style);
            item.rect = rect;
            item.band = inst.kind;
            item.row = row;
            // The page count, and the page number beside it, are written when the page the
            // item ends on is finished.
            const bool later = e.systemValue == SystemValue::PageCount ||
                               e.systemValue == SystemValue::PageNumberOfCount;
            if (!m_run.geometryOnly)
                finishSystemItem(item, e, 0);
            if (later)
                inst.system.append(SystemRef{int(inst.items.size()), &e});
            bottom = qMax(bottom, item.rect.bottom());
            inst.items.append(std::move(item));
            break;
        }
        case Element::Kind::Memo: {
            const QFontMetricsF &fm = m_styles.metrics(c.style);
            const qreal lineHeight = fm.height() / DotsPerMm;
            QStringList lines =
                wrapText(dataText(c, row), m_styles.font(c.style), rect.width() * DotsPerMm);
            qreal height = rect.height();
            if (e.stretch) {
                height = qMax(height, lines.size() * lineHeight);
                const qreal push = shift + (height - rect.height());
                stretches.push_back(Stretch{e.rect.bottom(), push});
                maxPush = qMax(maxPush, push);
            } else {
                const int fit = int((height + Eps) / lineHeight);
                if (lines.size() > fit)
                    lines = lines.mid(0, qMax(fit, 1));
            }
            for (int i = 0; i < lines.size(); ++i) {
                const QRectF lineRect(rect.left(), rect.top() + i * lineHeight, rect.width(),
                                      lineHeight);
                const Qt::Alignment h = e.alignment & Qt::AlignHorizontal_Mask;
                PageItem item =
                    textItem(lines.at(i), lineRect, h | Qt::AlignTop, c.style, fm, e.name);
                item.band = inst.kind;
                item.row = row;
                inst.items.append(std::move(item));
            }
            bottom = qMax(bottom, rect.top() + height);
            break;
        }
        default:
            break;
        }
    }
    inst.height = qMax(cb.band->height + maxPush, bottom);
    for (const auto &[index, e] : followers)
        inst.items[index].rect.setBottom(inst.height - (cb.band->height - e->rect.bottom()));
    return inst;
}

int Layouter::firstRowNeeded(int row) const
{
    // The row before, for group changes and the footers of the groups it closes; the last row
    // placed, for the page footer; the rows of bands not yet placed, for the page they start.
    int first = row - 1;
    if (m_lastRow >= 0)
        first = qMin(first, m_lastRow);
    for (const std::vector<Instance> *waiting : {&m_block, &m_held})
        for (const Instance &i : *waiting)
            if (i.row >= 0)
                first = qMin(first, i.row);
    return first;
}

void Layouter::reportProgress(int row)
{
    if (!m_run.progress || !m_options.progress)
        return;
    const int total = m_progressTotal >= 0 ? m_progressTotal : m_rows;
    if (!m_options.progress(qMin(total, int(m_progressOffset + row * m_progressScale)), total))
        throw Abort();
}

void Layouter::startPage(int row)
{
    ++m_pageNo;
    m_page = Page();
    m_pageSystem.clear();
    m_pageOpen = true;
    m_y = m_def.page.margins.top();
    m_bodyBottom = m_pageSize.height() - m_def.page.margins.bottom() -
                   (m_def.pageFooter.visible ? m_def.pageFooter.height : 0);
    if (m_pageNo > 1 || m_def.pageHeader.printOnFirstPage) {
        Instance header = render(m_pageHeader, row);
        append(header, m_y);
        m_y += header.height;
    }
    Instance columns = render(m_columnHeader, row);
    append(columns, m_y);
    m_y += columns.height;
    m_freshBodyTop = m_y;
    // A group that goes on from the last page shows its header again.
    for (size_t level = 0; level < m_reprint.size(); ++level) {
        if (m_reprint[level] && m_def.groups.at(int(level)).reprintHeader) {
            Instance again = *m_reprint[level];
            append(again, m_y);
            m_y += again.height;
        }
    }
    m_bodyTop = m_y;
}

void Layouter::finishPage(bool last)
{
    if (!m_pageOpen)
        return;
    const Band &footer = m_def.pageFooter;
    const bool showFooter =
        (m_pageNo > 1 || footer.printOnFirstPage) && (!last || footer.printOnLastPage);
    if (showFooter) {
        Instance inst = render(m_pageFooter, m_lastRow);
        append(inst, m_pageSize.height() - m_def.page.margins.bottom() - footer.height);
    }
    m_pageOpen = false;
    const bool wanted =
        !m_done && m_pageNo >= m_run.first && (m_run.last <= 0 || m_pageNo <= m_run.last);
    if (wanted) {
        if (!m_run.geometryOnly)
            for (const SystemRef &s : std::as_const(m_pageSystem))
                finishSystemItem(m_page.items[s.item], *s.element, m_run.pageCount);
        if (m_sink)
            m_sink->addPage(m_meta, std::move(m_page));
        if (m_run.last > 0 && m_pageNo >= m_run.last)
            m_done = true;
    }
    m_page = Page();
}

void Layouter::append(Instance &inst, qreal top)
{
    const int first = int(m_page.items.size());
    for (PageItem &item : inst.items) {
        item.rect.translate(0, top);
        item.origin += QPointF(0, top);
        m_page.items.append(std::move(item));
    }
    for (const SystemRef &s : inst.system)
        m_pageSystem.append(SystemRef{first + s.item, s.element});
    inst.items.clear();
    inst.system.clear();
}

void Layouter::breakPage()
{
    if (pageHasBody())
        finishPage(false);
}

void Layouter::push(Instance &&inst)
{
    if (m_blockLevel >= 0)
        m_block.push_back(std::move(inst));
    else
        place(std::move(inst));
}

void Layouter::pushPageBreak()
{
    Instance brk;
    brk.pageBreak = true;
    push(std::move(brk));
}

void Layouter::flushBlock()
{
    std::vector<Instance> block = std::move(m_block);
    m_block.clear();
    m_blockLevel = -1;
    qreal total = 0;
    for (const Instance &i : block)
        if (!i.pageBreak)
            total += i.height;
    bool first = true;
    for (Instance &i : block) {
        if (first && !i.pageBreak) {
            first = false;
            if (m_pageOpen && total > available() + Eps && total <= freshBodyHeight() + Eps)
                breakPage();
        }
        place(std::move(i));
    }
}

void Layouter::place(Instance &&inst)
{
    if (inst.pageBreak) {
        // Held headers belong to the next page.
        std::vector<Instance> held = std::move(m_held);
        m_held.clear();
        breakPage();
        for (Instance &h : held)
            placeNow(std::move(h));
        return;
    }
    if (inst.keepWithNext) {
        m_held.push_back(std::move(inst));
        return;
    }
    if (!m_held.empty()) {
        qreal together = inst.height;
        for (const Instance &h : m_held)
            together += h.height;
        if (m_pageOpen && together > available() + Eps && together <= freshBodyHeight() + Eps)
            breakPage();
        std::vector<Instance> held = std::move(m_held);
        m_held.clear();
        for (Instance &h : held)
            placeNow(std::move(h));
    }
    placeNow(std::move(inst));
}

void Layouter::placeNow(Instance &&inst)
{
    if (inst.kind == BandKind::GroupFooter && inst.level >= 0)
        m_reprint[inst.level].reset();
    std::optional<Instance> header;
    if (inst.kind == BandKind::GroupHeader && inst.level >= 0)
        header = inst; // kept before its items move onto the page
    if (inst.items.isEmpty() && inst.height <= 0) {
        if (header)
            m_reprint[inst.level] = std::move(header);
        return;
    }
    if (inst.row >= 0)
        m_lastRow = inst.row;
    for (;;) {
        if (!m_pageOpen)
            startPage(inst.row);
        if (inst.height <= available() + Eps) {
            append(inst, m_y);
            m_y += inst.height;
            break;
        }
        if (pageHasBody() && inst.height <= freshBodyHeight() + Eps) {
            finishPage(false);
            continue;
        }
        // Taller than what is left of an empty page: print what fits, go on with the rest on
        // the next page. Text lines and pictures are not cut; frames and vertical rules are.
        const qreal room = available();
        qreal cut = room;
        for (const PageItem &item : inst.items) {
            const bool splittable = item.kind == PageItem::Kind::Rect ||
                                    (item.kind == PageItem::Kind::Line &&
                                     qFuzzyCompare(item.rect.left(), item.rect.right()));
            if (!splittable && item.rect.bottom() > room + Eps)
                cut = qMin(cut, item.rect.top());
        }
        if (cut <= Eps) {
            if (pageHasBody()) {
                finishPage(false);
                continue;
            }
            // Not even one line fits on an empty page: print it cut off rather than loop.
            append(inst, m_y);
            m_y += inst.height;
            break;
        }
        Instance rest;
        rest.kind = inst.kind;
        rest.level = inst.level;
        rest.row = inst.row;
        Instance now = rest;
        QHash<int, const Element *> system;
        for (const SystemRef &s : inst.system)
            system.insert(s.item, s.element);
        for (int i = 0; i < inst.items.size(); ++i) {
            PageItem &item = inst.items[i];
            const bool splittable =
                item.kind == PageItem::Kind::Rect || item.kind == PageItem::Kind::Line;
            Instance *target = &rest;
            if (item.rect.top() < cut - Eps && (item.rect.bottom() <= cut + Eps || !splittable)) {
                now.items.append(item);
                target = &now;
            } else if (item.rect.top() < cut - Eps) {
                PageItem upper = item, lower = item;
                upper.rect.setBottom(cut);
                lower.rect.setTop(0);
                lower.rect.setBottom(item.rect.bottom() - cut);
                now.items.append(upper);
                rest.items.append(lower);
            } else {
                item.rect.translate(0, -cut);
                item.origin -= QPointF(0, cut);
                rest.items.append(item);
            }
            if (const Element *e = system.value(i))
                target->system.append(SystemRef{int(target->items.size()) - 1, e});
        }
        now.height = cut;
        rest.height = inst.height - cut;
        append(now, m_y);
        m_y += now.height;
        finishPage(false);
        inst = std::move(rest);
    }
    if (header)
        m_reprint[header->level] = std::move(header);
}

void Layouter::openGroups(int from, int row)
{
    for (int level = from; level < int(m_def.groups.size()); ++level) {
        const Group &g = m_def.groups.at(level);
        if (g.startNewPage && m_groupStarted[level])
            pushPageBreak();
        m_groupStarted[level] = true;
        if (g.keepTogether && m_blockLevel < 0)
            m_blockLevel = level;
        push(groupHeader(level, row));
    }
}

void Layouter::closeGroups(int downTo, int row)
{
    for (int level = int(m_def.groups.size()) - 1; level >= downTo; --level) {
        Instance footer = render(m_groupFooters[level], row);
        footer.level = level;
        push(std::move(footer));
        if (m_blockLevel == level)
            flushBlock();
    }
}

Instance Layouter::groupHeader(int level, int row)
{
    Instance header = render(m_groupHeaders[level], row);
    header.level = level;
    header.keepWithNext = true;
    return header;
}

void Layouter::reset()
{
    m_groupStarted.assign(m_def.groups.size(), false);
    m_reprint.assign(m_def.groups.size(), std::nullopt);
    m_blockLevel = -1;
    m_block.clear();
    m_held.clear();
    m_page = Page();
    m_pageSystem.clear();
    m_pageOpen = false;
    m_pageNo = 0;
    m_lastRow = -1;
    m_y = m_bodyTop = m_freshBodyTop = m_bodyBottom = 0;
    m_done = false;
}

void Layouter::restore(const Checkpoint &c, const Notes &notes)
{
    reset();
    // A checkpoint comes after the first row, which started every group.
    m_groupStarted.assign(m_def.groups.size(), true);
    for (int level = 0; level < notes.levels && level < int(m_reprint.size()); ++level) {
        const int row = notes.reprints[c.reprint + level];
        if (row >= 0)
            m_reprint[level] = groupHeader(level, row);
    }
    m_pageNo = c.pageNo;
    m_pageOpen = c.pageOpen;
    m_lastRow = c.lastRow;
    m_y = c.y;
    m_bodyTop = c.bodyTop;
    m_freshBodyTop = c.freshBodyTop;
    m_bodyBottom = c.bodyBottom;
}

void Layouter::note(int row)
{
    Notes &notes = *m_run.notes;
    // Only where nothing waits to be placed, and about once a page.
    if (m_blockLevel >= 0 || !m_block.empty() || !m_held.empty() || !m_pageOpen ||
        !notes.wants(m_pageNo))
        return;
    if (notes.points.size() >= Notes::Most)
        notes.thin();
    if (!notes.wants(m_pageNo))
        return;
    notes.levels = int(m_reprint.size());
    Checkpoint c;
    c.row = row;
    c.pageNo = m_pageNo;
    c.lastRow = m_lastRow;
    c.pageOpen = m_pageOpen;
    c.y = m_y;
    c.bodyTop = m_bodyTop;
    c.freshBodyTop = m_freshBodyTop;
    c.bodyBottom = m_bodyBottom;
    c.reprint = qsizetype(notes.reprints.size());
    for (const std::optional<Instance> &header : m_reprint)
        notes.reprints.push_back(header ? header->row : -1);
    notes.points.push_back(c);
}

int Layouter::run(const Run &run, PageSink *sink)
{
    m_run = run;
    m_sink = sink;
    int start = 0;
    if (run.from && run.fromNotes) {
        restore(*run.from, *run.fromNotes);
        start = run.from->row;
    } else {
        reset();
    }
    const int levels = int(m_def.groups.size());

    reportProgress(start);
    int row = start;
    for (; !m_done && m_data && m_data->hasRow(row); ++row) {
        if ((row & 63) == 0 && row > 0) {
            reportProgress(row);
            m_data->releaseBefore(firstRowNeeded(row));
        }
        if (row == 0) {
            openGroups(0, row);
        } else {
            if (m_run.notes)
                note(row);
            int changed = -1;
            for (int level = 0; level < levels && changed < 0; ++level) {
                const int f = m_groupFields[level];
                if (f >= 0 && m_data->value(row, f) != m_data->value(row - 1, f))
                    changed = level;
            }
            if (changed >= 0) {
                closeGroups(changed, row - 1);
                openGroups(changed, row);
            }
        }
        push(render(m_detail, row));
    }
    if (m_done)
        return 0;
    // A source read as the layout goes may hold more or fewer rows than it expected.
    m_rows = row;
    if (m_rows > 0)
        closeGroups(0, m_rows - 1);
    if (m_blockLevel >= 0)
        flushBlock();
    Instance summary = render(m_summary, m_rows - 1);
    place(std::move(summary));
    for (Instance &h : m_held)
        placeNow(std::move(h));
    m_held.clear();
    if (!m_pageOpen && m_pageNo == 0)
        startPage(m_rows > 0 ? 0 : -1);
    finishPage(true);
    reportProgress(m_rows);
    return m_pageNo;
}

class ModelSink : public PageSink
{
public:
    explicit ModelSink(PageModel &model) : m_model(model) {}
    void addPage(const PageModel &meta, Page &&page) override
    {
        m_model.pages.append(std::move(page));
        m_model.styles = meta.styles;
        m_model.images = meta.images;
        m_model.title = meta.title;
        m_model.page = meta.page;
    }

private:
    PageModel &m_model;
};

// Counts the pages of a layout and drops them.
class CountingSink : public PageSink
{
public:
    void addPage(const PageModel &, Page &&) override {}
};

} // namespace

struct PagedReport::Private
{
    Private(const ReportDefinition &def, std::shared_ptr<ReportData> source,
            const LayoutOptions &layoutOptions)
        : definition(def), data(std::move(source)), options(layoutOptions),
          layouter(definition, data.get(), options)
    {
    }

    ReportDefinition definition;
    std::shared_ptr<ReportData> data;
    LayoutOptions options;
    Layouter layouter;
    Notes notes;
    int pages = 0;
    bool paginated = false;

    // Lays out pages first..last (1-based) into `sink`, from the nearest checkpoint.
    void layout(int first, int last, PageSink &sink)
    {
        Run run;
        run.first = first;
        run.last = last;
        run.pageCount = pages;
        run.from = notes.before(first);
        run.fromNotes = &notes;
        run.progress = false;
        layouter.run(run, &sink);
    }
};

PagedReport::PagedReport(const ReportDefinition &definition, std::shared_ptr<ReportData> data,
                         const LayoutOptions &options)
    : d(std::make_unique<Private>(definition, std::move(data), options))
{
}

PagedReport::~PagedReport() = default;

void PagedReport::paginate()
{
    if (d->paginated)
        return;
    Run run;
    run.geometryOnly = true;
    run.notes = &d->notes;
    CountingSink counting;
    d->notes = Notes();
    d->pages = d->layouter.run(run, &counting);
    d->paginated = true;
}

int PagedReport::pageCount() const
{
    return d->pages;
}

const PageModel &PagedReport::meta() const
{
    return d->layouter.meta();
}

Page PagedReport::page(int index)
{
    paginate();
    if (index < 0 || index >= d->pages)
        return {};
    PageModel one;
    ModelSink sink(one);
    d->layout(index + 1, index + 1, sink);
    return one.pages.isEmpty() ? Page() : std::move(one.pages.first());
}

void PagedReport::write(int first, int last, PageSink &sink, const Progress &progress)
{
    paginate();
    first = qMax(0, first);
    last = qMin(last, d->pages - 1);
    if (first > last)
        return;
    // Pages told as they are delivered; cancelling ends the run with Abort.
    class Told : public PageSink
    {
    public:
        Told(PageSink &to, const Progress &progress, int total)
            : m_to(to), m_progress(progress), m_total(total)
        {
        }
        void addPage(const PageModel &meta, Page &&page) override
        {
            if (m_progress && !m_progress(m_done, m_total))
                throw Abort();
            m_to.addPage(meta, std::move(page));
            ++m_done;
        }

    private:
        PageSink &m_to;
        const Progress &m_progress;
        int m_total;
        int m_done = 0;
    } told(sink, progress, last - first + 1);
    d->layout(first + 1, last + 1, told);
    if (progress)
        progress(last - first + 1, last - first + 1);
}

PageModel PagedReport::model()
{
    PageModel all;
    ModelSink sink(all);
    write(0, d->pages - 1, sink);
    all.title = meta().title;
    all.page = meta().page;
    all.styles = meta().styles;
    all.images = meta().images;
    return all;
}

PageModel layoutReport(const ReportDefinition &definition, ReportData *data,
                       const LayoutOptions &options)
{
    PageModel model;
    ModelSink sink(model);
    layoutReport(definition, data, options, sink);
    model.title = definition.title;
    model.page = definition.page;
    return model;
}

int layoutReport(const ReportDefinition &definition, ReportData *data, const LayoutOptions &options,
                 PageSink &sink)
{
    // Pages that go to the sink as they are made need a row only while it is laid out: a source
    // that can reads its rows as the layout goes, once for each pass.
    const bool streamed = data && data->stream();
    const auto ended = qScopeGuard([&] {
        if (streamed)
            data->endStream();
    });
    Layouter layouter(definition, data, options);
    Run run;
    if (layouter.usesPageCountValue()) {
        // "Page X of Y" needs Y first: the pages are counted by a pass that places the bands
        // without writing their texts, a fraction of the work of the pass that writes them.
        const int rows = layouter.rowCount();
        const int counting = rows / 4;
        layouter.setProgressScale(0, 0.25, rows + counting);
        Run count;
        count.geometryOnly = true;
        CountingSink counted;
        if (streamed)
            data->rewind();
        run.pageCount = layouter.run(count, &counted);
        layouter.setProgressScale(counting, 1, rows + counting);
    }
    if (streamed)
        data->rewind();
    return layouter.run(run, &sink);
}

} // namespace report
