#include "platform/explorer/thumbnails.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QMimeDatabase>
#include <QThreadPool>

namespace {

constexpr int kWorkers = 2;

QString PathText(const std::string& path) { return QFile::decodeName(path.c_str()); }

QImage ScaledPicture(const std::string& path, QSize box) {
    QImageReader reader(PathText(path));
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    const QImage::Format format = reader.imageFormat();
    // Qt 6.4's scaled read gives noise for pictures of fewer than 8 bits per pixel; those are
    // small to decode whole anyway.
    const bool fewBits = format != QImage::Format_Invalid && QImage::toPixelFormat(format).bitsPerPixel() < 8;
    if (size.isValid() && !fewBits) {
        // Decoding at the box size lets the JPEG decoder skip most of the work.
        reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    QImage image = reader.read();
    if (!image.isNull() && (image.width() > box.width() || image.height() > box.height())) {
        // Smooth scaling keeps a one-bit picture at one bit, which turns it white: mix in colour.
        if (image.depth() < 8) {
            image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        }
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

}  // namespace

TThumbnails::TThumbnails(QSize box, int capacity)
    : box_(box), capacity_(capacity), queue_(std::make_shared<Queue>()), self_(std::make_shared<TThumbnails*>(this)) {}

TThumbnails::~TThumbnails() {
    CancelPending();
    self_.reset();
}

bool TThumbnails::IsPicture(const TNamespace& item) {
    if (item.Kind() != ItemKind::File || item.IsFolder() || item.Facts().isBrokenLink) return false;
    static const QMimeDatabase database;
    static const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    const QMimeType type = database.mimeTypeForFile(QFile::decodeName(item.NameInFolder().c_str()), QMimeDatabase::MatchExtension);
    return type.name().startsWith(QLatin1String("image/")) && readable.contains(type.name().toLatin1());
}

const QPixmap* TThumbnails::Find(const std::string& path) {
    const QString key = PathText(path);
    const auto cached = cache_.constFind(key);
    if (cached != cache_.constEnd()) return &cached.value();
    if (requested_.contains(key)) return nullptr;
    requested_.insert(key, true);
    {
        const std::lock_guard lock(queue_->mutex);
        queue_->waiting.push_back(path);
    }
    StartWorker();
    return nullptr;
}

void TThumbnails::CancelPending() {
    const std::lock_guard lock(queue_->mutex);
    queue_->waiting.clear();
    requested_.clear();
}

// A worker takes the newest request until none is left. Results go to the application object and
// reach this cache only if it still exists.
void TThumbnails::StartWorker() {
    {
        const std::lock_guard lock(queue_->mutex);
        if (queue_->busyWorkers >= kWorkers || queue_->waiting.empty()) return;
        ++queue_->busyWorkers;
    }
    std::weak_ptr<TThumbnails*> weakSelf = self_;
    QThreadPool::globalInstance()->start([queue = queue_, box = box_, weakSelf] {
        for (;;) {
            std::string path;
            {
                const std::lock_guard lock(queue->mutex);
                if (queue->waiting.empty()) {
                    --queue->busyWorkers;
                    return;
                }
                path = std::move(queue->waiting.back());
                queue->waiting.pop_back();
            }
            QImage image = ScaledPicture(path, box);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [weakSelf, path, image = std::move(image)] {
                    if (const auto self = weakSelf.lock()) (*self)->Deliver(path, image);
                },
                Qt::QueuedConnection);
        }
    });
}

void TThumbnails::Deliver(const std::string& path, const QImage& image) {
    const QString key = PathText(path);
    requested_.remove(key);
    if (image.isNull()) {
        cache_.insert(key, QPixmap());  // not a picture after all: the icon stays
    } else {
        cache_.insert(key, QPixmap::fromImage(image));
    }
    cacheOrder_.push_back(key);
    while (static_cast<int>(cacheOrder_.size()) > capacity_) {
        cache_.remove(cacheOrder_.front());
        cacheOrder_.pop_front();
    }
    if (OnReady) OnReady(path);
}
