#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

// A window's texts in the three languages of the module (1 Portuguese, 2 Spanish, 3 English):
// captions and hints of its named components and the messages it shows. It follows the
// module's language dispatcher while the window lives.
class FormTexts : public QObject
{
    Q_OBJECT
public:
    enum Kind { Caption, Hint, Message };
    struct Entry
    {
        QString name; // component name; for a message, its key
        Kind kind;
        QString pt, es, en;
    };

    // `window` holds the named components (the window itself may be named, for its title).
    FormTexts(QWidget *window, const QString &objectName, const QList<Entry> &entries);

    void add(const QList<Entry> &entries);
    int language() const { return m_language; }
    // Puts the texts of `language` on the components (other numbers: Portuguese).
    void apply(int language);
    // A message in the active language.
    QString text(const QString &key) const;

private:
    QString pick(const Entry &e) const;

    QPointer<QWidget> m_window;
    QList<Entry> m_entries;
    int m_language = 1;
};
