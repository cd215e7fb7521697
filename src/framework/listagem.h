#pragma once

#include "framework/browseservices.h"
#include "platform/report/report.h"

// The page layout of the listings: A4 portrait with 10 mm margins; a page header band
// (QRBand2) with the company logo (QRImage1) at the left, the title (QRLabel1) at the right
// and a rule (QRShape2); a page footer band (QRBand4) with " KOVAL - Sistemas Corporativos"
// (QRLabel4), "Emissão:" (QRLabel5) with the time of printing (QRSysData1), "Página:"
// (QRLabel6) with the page number (QRSysData2) and a rule (ShapeRodape). Sizes that come from
// a grid are screen pixels, at 96 to the inch.
class TF_Relatorio_Default5
{
public:
    TF_Relatorio_Default5();
    virtual ~TF_Relatorio_Default5();
    TF_Relatorio_Default5(const TF_Relatorio_Default5 &) = delete;
    TF_Relatorio_Default5 &operator=(const TF_Relatorio_Default5 &) = delete;

    static constexpr qreal MmPerPixel = 25.4 / 96;

    report::Report QuickRep1;

    report::Band &QRBand2() { return QuickRep1.definition.pageHeader; }
    report::Band &QRBand4() { return QuickRep1.definition.pageFooter; }
    report::Band &ColumnHeaderBand1() { return QuickRep1.definition.columnHeader; }
    report::Band &DetailBand1() { return QuickRep1.definition.detail; }
    report::Element *element(const QString &name) { return QuickRep1.definition.element(name); }

    QString title() const;
    void setTitle(const QString &title);
    // The width the bands print in, between the margins.
    qreal bandWidth() const { return QuickRep1.definition.page.printableWidth(); }
    bool isLandscape() const;
    // Turns the page landscape; the footer's right-hand texts and the rules follow the new
    // width.
    void turnLandscape();

    // Shows the listing on screen and returns when the preview closes.
    void previewReport();

protected:
    // Loads the company's logo into QRImage1 the first time the report prints.
    void loadLogo();

private:
    bool m_logoLoaded = false; // the picture's tag
};

// The older page layout: the same bands and texts.
class TF_Relatorio_Default : public TF_Relatorio_Default5
{
};

// A listing built at run time from a grid's columns: a heading per column over a line per
// row of the grid's query, turning landscape when the columns need it and leaving out what
// does not fit even then.
class TF_Listagem5 : public TF_Relatorio_Default5, public GridListingReport
{
public:
    TF_Listagem5();

    void CriaRelatorio(DbGrid *Grid) override;
    void CriaRelatorio(GridView *cxGridTV) override;
    void CriaRelatorio(BandedGridView *cxGridBDTV) override;
    void setTitle(const QString &title) override { TF_Relatorio_Default5::setTitle(title); }
    void Preview() override { previewReport(); }

    struct Column
    {
        QString field;
        QString title;
        int width; // pixels
        Qt::Alignment titleAlignment;
        Qt::Alignment alignment;
    };
    // Adds the columns one after the other; false when nothing could be built.
    void addColumns(Query *dataSet, const QList<Column> &columns);
    // Names of the columns in the listing, left to right.
    QStringList columnTitles() const;
};

// The older listing: only visible columns of a plain grid; the heading takes the title's
// alignment, the value the column's. Toolkit views are listed by TF_Listagem5.
class TF_Listagem : public TF_Listagem5
{
public:
    void CriaRelatorio(DbGrid *Grid) override;
};
