#pragma once

// Thumbnails of pictures, scaled on worker threads (JPEG decodes at a reduced size through the
// image plugin), kept in a bounded cache. The newest request is served first, so the cells on
// screen fill in before those scrolled past.

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/shell/shell_item.h"

class TThumbnails : public QObject {
    Q_OBJECT

public:
    explicit TThumbnails(QSize box, int capacity = 2000);
    ~TThumbnails() override;

    // Whether the item is a picture the image plugins can read (judged by its name).
    static bool IsPicture(const TNamespace& item);

    // The thumbnail when made; otherwise asks for it and answers null.
    const QPixmap* Find(const std::string& path);
    // Drops what is waiting (the pane shows another folder); made thumbnails stay cached.
    void CancelPending();

    // Told on the main thread when a thumbnail is ready.
    std::function<void(const std::string& path)> OnReady;

private:
    struct Queue {
        std::mutex mutex;
        std::deque<std::string> waiting;  // newest last
        int busyWorkers = 0;
    };

    void StartWorker();
    void Deliver(const std::string& path, const QImage& image);

    QSize box_;
    int capacity_;
    QHash<QString, QPixmap> cache_;
    std::deque<QString> cacheOrder_;  // oldest first
    QHash<QString, bool> requested_;
    std::shared_ptr<Queue> queue_;
    std::shared_ptr<TThumbnails*> self_;
};
