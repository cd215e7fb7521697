#pragma once

// A list opened into a grid that is on screen already (off screen here), and painted into a
// surface that exists: the first screen as the user waits for it. Shared by the drivers that
// time a list's first painted screen.
#include "benchsupport.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/ui/dbgrid.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QPixmap>
#include <memory>

namespace bench {

struct PaintedList
{
    // Opens `list` into a grid of exactly `screenRows` rows (a list of that many rows fills it,
    // as a longer list does, so both paint the same cells).
    PaintedList(std::unique_ptr<Query> list, int screenRows)
        : q(std::move(list)), ds(nullptr, q.get())
    {
        grid.setDataSource(&ds);
        grid.setAttribute(Qt::WA_DontShowOnScreen);
        grid.resize(1000, screenRows * 22);
        grid.show();
        grid.resize(1000, grid.height() - grid.viewport()->height() +
                              screenRows * grid.verticalHeader()->defaultSectionSize());
        // Painted where a window on screen paints, into a surface that is there already (a
        // grab would also make a new one of the grid's size each time).
        QPixmap surface(grid.size());
        surface.fill();
        QElapsedTimer t;
        t.start();
        q->open();
        opened = ms(t);
        t.restart();
        grid.render(&surface);
        paint = ms(t);
    }

    double opened = 0; // the list opened into the grid already on screen
    double paint = 0;  // the paint alone, the list already open

    std::unique_ptr<Query> q;
    DataSource ds;
    DbGrid grid;
};

} // namespace bench
