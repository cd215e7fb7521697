#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Stands in for the desktop: records what would have been opened. A test hands it the schemes
// it takes with QDesktopServices::setUrlHandler(scheme, &desktop, "open").
class DesktopStandIn : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened << url; }
};
