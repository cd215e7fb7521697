/*
 * Checks that GridCellPainter draws a cell exactly as the widget style does. Every data row is
 * painted twice on white images, once through QStyle::drawControl and once through
 * GridCellPainter::paint, and the two images must be equal. A second test covers canPaint, which
 * judges by text and alignment whether the painter may take a cell; paint is called here after
 * canPaint has agreed.
 */
#include "platform/ui/gridcellpainter.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QtMath>

// The grids paint plain cell texts without the style's text layout; what the user sees must
// stay the same pixels as the style's own painting of the cell.
class tst_GridCellPainter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void samePixelsAsTheStyle_data();
    void samePixelsAsTheStyle();
    void leavesOtherTextsToTheStyle_data();
    void leavesOtherTextsToTheStyle();
};

void tst_GridCellPainter::samePixelsAsTheStyle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QSize>("cell");
    QTest::addColumn<int>("state"); // 0 plain, 1 selected, 2 selected in an inactive window
    QTest::addColumn<bool>("bold");

    const int left = Qt::AlignLeft | Qt::AlignVCenter, right = Qt::AlignRight | Qt::AlignVCenter,
              center = Qt::AlignCenter;
    QTest::newRow("name") << "FAZENDA BOA VISTA 12" << left << QSize(200, 22) << 0 << false;
    QTest::newRow("number") << "1.234.567,50" << right << QSize(100, 22) << 0 << false;
    QTest::newRow("centred") << "PA" << center << QSize(40, 22) << 0 << false;
    QTest::newRow("accents and dash")
        << "SÃO JOSÉ – MARABÁ, Nº 5 “B”" << left << QSize(260, 22) << 0 << false;
    QTest::newRow("cut on the right")
        << "ESTRADA VICINAL DO RIO VERDE, LOTE 345, KM 12" << left << QSize(120, 22) << 0 << false;
    QTest::newRow("cut, right aligned")
        << "123.456.789.012,00" << right << QSize(60, 22) << 0 << false;
    // Trailing spaces can move a right-aligned text or make it too wide on their own. This row and
    // the next two hold the painter to whatever the style does with them.
    QTest::newRow("trailing spaces") << "ABC   " << right << QSize(80, 22) << 0 << false;
    QTest::newRow("spaces past the edge")
        << "FAZENDA                    " << left << QSize(90, 22) << 0 << false;
    QTest::newRow("spaces past the edge, right")
        << "12,50               " << right << QSize(70, 22) << 0 << false;
    QTest::newRow("selected") << "JOSÉ DA SILVA" << left << QSize(150, 22) << 1 << false;
    QTest::newRow("selected, window inactive")
        << "JOSÉ DA SILVA" << left << QSize(150, 22) << 2 << false;
    // Heights 17 and 45 leave other amounts of spare room than 22, so a different rounding in the
    // vertical centring would show.
    QTest::newRow("odd height") << "Sim" << left << QSize(60, 17) << 0 << false;
    QTest::newRow("tall row") << "Não" << right << QSize(60, 45) << 0 << false;
    QTest::newRow("bold") << "TOTAL GERAL" << left << QSize(90, 22) << 0 << true;
    QTest::newRow("too narrow for the ellipsis") << "XYZ" << left << QSize(9, 22) << 0 << false;
    // No text to draw, but the cell is selected, so its background still has to match.
    QTest::newRow("empty") << "" << left << QSize(60, 22) << 1 << false;
    // Letters that kern, in cells from a little too narrow to a little too wide for them.
    const QString kerned = QStringLiteral("AVENIDA TAVARES, WAY YVONE LTDA");
    // The advance is fractional and is rounded up before 6 is added. With extra from -4 to 4 and
    // two alignments, the loop makes 18 rows, from needs - 4 to needs + 4 pixels wide.
    const int needs = qCeil(QFontMetricsF(QTableView().font()).horizontalAdvance(kerned)) + 6;
    for (int extra = -4; extra <= 4; ++extra)
        for (const int align : {left, right})
            QTest::addRow("kerning, %d px to spare, %s", extra, align == left ? "left" : "right")
                << kerned << align << QSize(needs + extra, 22) << 0 << false;
}

void tst_GridCellPainter::samePixelsAsTheStyle()
{
    QFETCH(QString, text);
    QFETCH(int, alignment);
    QFETCH(QSize, cell);
    QFETCH(int, state);
    QFETCH(bool, bold);

    QTableView view;
    QFont font = view.font();
    font.setBold(bold);
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.widget = &view;
    option.font = font;
    option.fontMetrics = QFontMetrics(font);
    // The cell does not start at the corner, so a painter that ignores the rectangle's origin is
    // found out. The canvas below is 10 wider and 6 higher, which leaves 5 and 3 pixels on both
    // sides where painting outside the cell would show.
    option.rect = QRect(QPoint(5, 3), cell);
    option.textElideMode = Qt::ElideRight;
    option.showDecorationSelected = true;
    // Replaces the state taken from the view, which is never shown, so that the data row alone
    // decides: 0 gives Enabled, 1 adds Selected and Active, 2 adds Selected.
    option.state = QStyle::State_Enabled;
    if (state > 0)
        option.state |= QStyle::State_Selected;
    if (state == 1)
        option.state |= QStyle::State_Active;
    else
        option.state &= ~QStyle::State_Active;
    const QSize canvas = cell + QSize(10, 6);

    // A new QImage holds undefined pixels, so both images are filled before painting. They share
    // one format as well, so no conversion can make them differ.
    QImage byStyle(canvas, QImage::Format_ARGB32_Premultiplied);
    byStyle.fill(Qt::white);
    {
        // The text goes into a copy; the option handed to GridCellPainter stays without it, as
        // paint takes text and alignment as arguments.
        QStyleOptionViewItem o = option;
        o.text = text;
        o.displayAlignment = Qt::Alignment(alignment);
        if (!text.isEmpty())
            o.features |= QStyleOptionViewItem::HasDisplay;
        QPainter p(&byStyle);
        view.style()->drawControl(QStyle::CE_ItemViewItem, &o, &p, &view);
    }
    QImage ours(canvas, QImage::Format_ARGB32_Premultiplied);
    ours.fill(Qt::white);
    {
        // The block ends the painter before the image is compared or saved.
        QPainter p(&ours);
        QVERIFY(GridCellPainter::canPaint(text, Qt::Alignment(alignment)));
        GridCellPainter().paint(&p, option, text, Qt::Alignment(alignment));
    }
    // Comes before the comparison because a failing QCOMPARE leaves the function. Blanks in the
    // row's name become underscores, so "odd height" is saved as cell_style_odd_height.png and
    // cell_ours_odd_height.png.
    if (ours != byStyle && !qEnvironmentVariableIsEmpty("KOVAL_SCREENSHOTS")) {
        const QString dir = qEnvironmentVariable("KOVAL_SCREENSHOTS") + u'/';
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_');
        byStyle.save(dir + QStringLiteral("cell_style_") + name + QStringLiteral(".png"));
        ours.save(dir + QStringLiteral("cell_ours_") + name + QStringLiteral(".png"));
    }
    QCOMPARE(ours, byStyle);
}

void tst_GridCellPainter::leavesOtherTextsToTheStyle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("plain");
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    QTest::newRow("latin") << "Fazenda Três Irmãos (MT) - 12,5%" << left << true;
    QTest::newRow("two lines") << "linha um\nlinha dois" << left << false;
    QTest::newRow("tab") << "a\tb" << left << false;
    // The letter a followed by U+0303 looks like the ã accepted in the first row, but it is two
    // characters that text layout has to join.
    QTest::newRow("combining accent") << QString::fromUtf8("Sa\u0303o") << left << false;
    QTest::newRow("right to left")
        << QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd") << left << false;
    QTest::newRow("soft hyphen") << QString::fromUtf8("pro\u00adpriedade") << left << false;
    // Here the alignment alone is the reason for the refusal: the same "Sim", centred vertically,
    // is painted in samePixelsAsTheStyle.
    QTest::newRow("at the top") << "Sim" << int(Qt::AlignLeft | Qt::AlignTop) << false;
}

void tst_GridCellPainter::leavesOtherTextsToTheStyle()
{
    QFETCH(QString, text);
    QFETCH(int, alignment);
    QFETCH(bool, plain);
    QCOMPARE(GridCellPainter::canPaint(text, Qt::Alignment(alignment)), plain);
}

QTEST_MAIN(tst_GridCellPainter)
#include "tst_gridcellpainter.moc"
