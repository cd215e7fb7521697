#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

// A window's texts in Portuguese, Spanish and English (languages 1, 2, 3). Captions of
// buttons and menu items are set when the module's language changes; other texts are read
// in the active language. Unknown languages read Portuguese.
class CaptionTable : public QObject
{
    Q_OBJECT
public:
    explicit CaptionTable(QObject *parent = nullptr);

    // `target` has a "text" property (buttons, menu items, labels).
    void addCaption(QObject *target, const QString &pt, const QString &es, const QString &en);
    void addString(const QString &id, const QString &pt, const QString &es, const QString &en);
    QString string(const QString &id) const;

    int language() const { return m_language; }
    void apply(int language);

private:
    struct Texts
    {
        QString pt, es, en;
        QString in(int language) const;
    };
    struct Caption
    {
        QPointer<QObject> target;
        Texts texts;
    };
    QList<Caption> m_captions;
    QHash<QString, Texts> m_strings;
    int m_language = 1;
};
