#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstddef>
#include <deque>
#include <mutex>

namespace fakeserver {

// The requests a fake server received, for tests to read (GET /__requests) and to empty
// (DELETE /__requests). Beyond `limit` entries the oldest go. Safe to use from the server's
// threads.
class RequestLog
{
public:
    explicit RequestLog(std::size_t limit = 5000) : m_limit(limit) {}

    // Adds an entry; returns its number, for set().
    int add(QJsonObject entry);
    // Sets `key` of entry `number` while the log still holds it; the entry as it now stands.
    QJsonObject set(int number, const QString &key, const QJsonValue &value);
    QJsonArray entries() const;
    // Empties the log; returns how many entries it held.
    int clear();

private:
    const std::size_t m_limit;
    mutable std::mutex m_mutex; // guards everything below
    std::deque<QJsonObject> m_entries;
    int m_first = 0; // number of m_entries.front()
};

} // namespace fakeserver
