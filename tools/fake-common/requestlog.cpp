#include "requestlog.h"

namespace fakeserver {

int RequestLog::add(QJsonObject entry)
{
    std::lock_guard lock(m_mutex);
    m_entries.push_back(std::move(entry));
    while (m_entries.size() > m_limit) {
        m_entries.pop_front();
        ++m_first;
    }
    return m_first + int(m_entries.size()) - 1;
}

QJsonObject RequestLog::set(int number, const QString &key, const QJsonValue &value)
{
    std::lock_guard lock(m_mutex);
    const int index = number - m_first;
    if (number < 0 || index < 0 || index >= int(m_entries.size()))
        return {};
    QJsonObject &e = m_entries[std::size_t(index)];
    e.insert(key, value);
    return e;
}

QJsonArray RequestLog::entries() const
{
    std::lock_guard lock(m_mutex);
    QJsonArray out;
    for (const QJsonObject &e : m_entries)
        out.append(e);
    return out;
}

int RequestLog::clear()
{
    std::lock_guard lock(m_mutex);
    const int cleared = int(m_entries.size());
    m_first += cleared;
    m_entries.clear();
    return cleared;
}

} // namespace fakeserver
