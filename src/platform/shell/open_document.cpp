#include "platform/shell/open_document.h"

#include <QByteArray>
#include <QFile>
#include <QMimeDatabase>
#include <QMimeType>
#include <QStringList>

#include "platform/framework/exceptions.h"
#include "platform/shell/desktop_entry.h"
#include "platform/text/format.h"
#include "platform/text/utf8.h"

namespace {

// The opener hands the file to whatever the desktop has for its type, or for a broader type, under
// any of their names; with nothing at all it only writes a line on standard error, where nobody
// sees it.
bool AnApplicationOpens(const QMimeType& type) {
    const QMimeDatabase database;
    QStringList names;
    for (const QString& name : QStringList{type.name()} + type.allAncestors()) {
        names += name;
        names += database.mimeTypeForName(name).aliases();
    }
    names.removeDuplicates();
    for (const QString& name : names) {
        if (!ApplicationsForMimeType(name.toStdString()).empty()) return true;
    }
    return false;
}

std::string NameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

}  // namespace

void OpenDocument(const std::string& file) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QFile::decodeName(QByteArray::fromStdString(file)));
    if (!AnApplicationOpens(type)) {
        throw Exception(Format("No application is set up to open \"%s\", a file of the type \"%s\" (%s).",
                               {utf8::WithControlsEscaped(NameOf(file)), type.comment().toStdString(),
                                type.name().toStdString()}));
    }
    StartRequest request;
    request.kind = StartRequest::Kind::Document;
    request.target = file;
    StartDetached(request);
}
