#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "httpfwd.h"
#include "requestlog.h"
#include "switches.h"

namespace fakesmgeo {

// Failure switches that tests turn on to see how a client copes.
enum class Mode { Normal, Refuse, Error, Garbage, Slow, Drop, Trailing, Trickle, Huge };

std::optional<Mode> modeFromName(const QString &name);
QString modeName(Mode mode);

struct Switches : fakeserver::Switch<Mode>
{
    Switches() { message = QStringLiteral("Erro interno no SMGEO. Tente novamente mais tarde."); }
    QString path; // the switch acts only on paths that start with it; empty: on every one
};

struct Credentials
{
    QString user;
    QString password;
    QString domain; // empty: any domain is accepted
};

// How a monitoring request ends, chosen by the last two characters of its steering key.
struct Outcome
{
    const char *suffix;          // nullptr for the default outcome
    const char *finalState;      // "2" Respondida or "3" Dados Insuficientes
    const char *situacao;        // verdict of the monitoring when answered
    const char *parecer;         // analyst's opinion, nullptr for none
    bool refuse = false;         // the new request is refused
    bool omitState = false;      // the new request's answer omits its state and dates
    bool dayFirstDates = true;   // monitoring dates as day/month/year
    bool backslashedPdf = false; // the PDF address itself holds backslashes
};

struct Part
{
    QString name;
    QString filename;
    QString contentType;
    QByteArray content;
};

struct Call
{
    explicit Call(const httplib::Request &r) : req(r) {}

    const httplib::Request &req;
    QByteArray body;
    bool multipart = false;
    std::vector<Part> parts;
    QString arg; // first capture of the route's pattern
    Mode mode = Mode::Normal;
    bool unreadable = false; // the body could not be read (broken multipart)
};

struct Reply
{
    int status = 200;
    QByteArray body;
    std::string contentType = "application/json; charset=utf-8";
    bool json = true;
};

// The SMGEO platform in memory: ranchers, properties, links, documents, NF-e, GTA and
// monitoring requests, plus the request log and the switches.
class Platform
{
public:
    Platform(Credentials credentials, Switches switches, bool verbose);

    void install(httplib::Server &server);
    void setBaseUrl(const QString &baseUrl) { m_baseUrl = baseUrl; }

    static const std::vector<Outcome> &outcomes();

private:
    struct Table
    {
        int nextId;
        std::map<int, QJsonObject> rows;
    };

    struct Blob
    {
        QByteArray content;
        QString filename;
        QString contentType;
    };

    struct Request
    {
        int id = 0;
        QJsonObject sent;
        int state = 0;
        QDateTime created;
        QDateTime concluded;
        const Outcome *outcome = nullptr;
        int monitoringId = 0;
    };

    using Operation = std::function<Reply(Call &)>;
    enum RouteFlags { Token = 1, Modes = 2, Multipart = 4, NoLog = 8, Api = Token | Modes };

    void route(httplib::Server &server, const char *method, const std::string &pattern, int flags,
               Operation op);
    void serve(Call &call, httplib::Response &res, int flags, const Operation &op);
    int record(const Call &call);
    void finish(int entry, const Call &call, const Reply &reply);
    void checkToken(const Call &call);
    Switches switches();

    Reply authenticate(Call &call);
    Reply findRancher(Call &call);
    Reply findProperty(Call &call);
    Reply listLinks(Call &call);
    Reply insertRancher(Call &call);
    Reply insertProperty(Call &call);
    Reply insertLink(Call &call);
    Reply insertPlain(Call &call, const QString &table, const QString &message);
    Reply update(Call &call, const QString &table, const QString &fileKind = {});
    Reply upload(Call &call, const QString &kind);
    Reply requestMonitoring(Call &call);
    Reply consultRequest(Call &call);
    Reply monitoring(Call &call);
    Reply download(Call &call);
    Reply report(Call &call);
    Reply control(Call &call);
    Reply seedRequests(Call &call);
    Reply requestLog(Call &call);
    Reply notFound(Call &call);

    int insertRow(const QString &table, QJsonObject row);
    QJsonObject requestJson(const Request &r) const;
    QJsonObject monitoringJson(const Request &r) const;

    const Credentials m_credentials;
    const bool m_verbose;
    QString m_baseUrl;

    std::mutex m_mutex; // guards everything below
    Switches m_switches;
    std::set<QString> m_tokens;
    std::map<QString, Table> m_tables;
    std::map<int, Blob> m_blobs;
    std::map<int, Request> m_requests;
    int m_nextRequestId = 7001;
    int m_nextMonitoringId = 8001;
    fakeserver::RequestLog m_log;
};

} // namespace fakesmgeo
