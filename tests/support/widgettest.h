#pragma once

#include "platform/db/field.h"
#include "platform/db/query.h"

#include <QDir>
#include <QList>
#include <QStringList>
#include <QTest>
#include <QWidget>

// Small steps the window tests take as a user would, and what they read back.

// Types text as keys, letters outside ASCII included.
inline void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(w, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Saves a picture of the widget when KOVAL_SCREENSHOTS names a folder.
inline void snap(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("KOVAL_SCREENSHOTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        w->grab().save(dir + u'/' + name + QStringLiteral(".png"));
    }
}

// The rows of a query, each as its field values in text (trimmed); the current row stays.
inline QList<QStringList> queryRows(Query *q)
{
    QList<QStringList> out;
    if (!q->isActive())
        return out;
    const int keep = q->currentRow();
    q->first();
    while (!q->eof()) {
        QStringList r;
        for (Field *f : q->fields())
            r << f->asString().trimmed();
        out << r;
        q->next();
    }
    if (keep >= 0)
        q->setCurrentRow(keep);
    return out;
}
