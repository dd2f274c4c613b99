#pragma once

// Collects the web addresses the program hands to the desktop's browser instead of opening them,
// for the life of the object.

#include <QObject>
#include <QUrl>
#include <vector>

class RecordedWebPages : public QObject {
    Q_OBJECT

public:
    RecordedWebPages();
    ~RecordedWebPages() override;

    std::vector<QUrl> opened;

    Q_INVOKABLE void Open(const QUrl& url) { opened.push_back(url); }
};
