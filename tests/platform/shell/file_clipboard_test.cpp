/*
 * Checks how file lists go onto and come off the clipboard: MakeFilesMimeData writes a QMimeData
 * in several formats, FilesFromMimeData reads paths and the cut flag back from such data or from
 * data other programs wrote, and the clipboard functions put, query and clear files on the
 * application's clipboard. The round trip must keep every path byte for byte, including blanks,
 * newlines, percent signs and bytes that are not valid UTF-8. The fixture clears the clipboard
 * after each clipboard test, so no test sees files another one left.
 */
#include "platform/shell/file_clipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <memory>

#include "platform/text/utf8.h"

namespace {

// Paths with a blank, URL special characters, a newline, bytes that are not valid UTF-8, and an
// already percent-encoded "%25" that must come back as those three characters rather than as a
// decoded percent sign.
const std::vector<std::string> kAwkwardPaths = {
    "/home/u/plain.txt",      "/home/u/with blank.txt",       "/home/u/hash#and%percent?.txt",
    "/home/u/new\nline",      "/home/u/broken \xff\xfe name", "/home/u/\xc3\xbcmlaut/caf\xc3\xa9",
    "/home/u/100%25 literal",
};

std::string Text(const QByteArray& bytes) { return bytes.toStdString(); }

TEST(FilesMimeData, RoundTripKeepsEveryNameByteForByte) {
    // Both copy and cut, since the flag travels in separate formats.
    for (const bool cut : {false, true}) {
        const std::unique_ptr<QMimeData> data(MakeFilesMimeData(kAwkwardPaths, cut));
        const ClipboardFiles files = FilesFromMimeData(data.get());
        EXPECT_EQ(files.paths, kAwkwardPaths) << "cut=" << cut;
        EXPECT_EQ(files.cut, cut);
    }
}

TEST(FilesMimeData, WritesTheFormatsOtherFileManagersRead) {
    const std::unique_ptr<QMimeData> data(MakeFilesMimeData(kAwkwardPaths, true));
    const std::string uriList = Text(data->data("text/uri-list"));
    // One line per file: a newline or blank inside a name must not split or end an entry.
    EXPECT_EQ(std::count(uriList.begin(), uriList.end(), '\n'), static_cast<long>(kAwkwardPaths.size()));
    // Blanks inside names must be percent-encoded in the URI list.
    EXPECT_EQ(uriList.find(' '), std::string::npos);
    // The gnome list starts with its action line, "cut" here.
    EXPECT_EQ(Text(data->data("x-special/gnome-copied-files")).substr(0, 4), "cut\n");
    // The kde marker is "1" for cut.
    EXPECT_EQ(Text(data->data("application/x-kde-cutselection")), "1");

    const std::unique_ptr<QMimeData> copied(MakeFilesMimeData({"/a"}, false));
    // For a copy of one file: the action line, then one URI, with no newline at the end.
    EXPECT_EQ(Text(copied->data("x-special/gnome-copied-files")), "copy\nfile:///a");
    EXPECT_EQ(Text(copied->data("application/x-kde-cutselection")), "0");
    // The plain-text form is the bare path.
    EXPECT_EQ(copied->text().toStdString(), "/a");
}

TEST(FilesMimeData, QtReadersSeeTheSameLocalFiles) {
    const std::unique_ptr<QMimeData> data(MakeFilesMimeData(kAwkwardPaths, false));
    // QMimeData::urls parses the text/uri-list format written above.
    const QList<QUrl> urls = data->urls();
    ASSERT_EQ(urls.size(), static_cast<qsizetype>(kAwkwardPaths.size()));
    for (qsizetype i = 0; i < urls.size(); ++i) {
        const std::string& path = kAwkwardPaths[static_cast<std::size_t>(i)];
        if (!utf8::IsValid(path)) continue;  // QUrl cannot carry broken UTF-8 as text
        EXPECT_TRUE(urls[i].isLocalFile()) << path;
        // QFile::decodeName turns the path's local bytes into the QString that toLocalFile should
        // give.
        EXPECT_EQ(urls[i].toLocalFile(), QFile::decodeName(path.c_str())) << path;
    }
}

struct ForeignCase {
    const char* name;
    std::vector<std::pair<const char*, QByteArray>> formats;
    std::vector<std::string> paths;
    bool cut;
};

TEST(FilesMimeData, ReadsDataOfOtherPrograms) {
    // Cases for the reading rules: CRLF lines, an empty or "localhost" host, "#" comment lines,
    // and percent escapes such as %20 and %0A decoded. The gnome list decides the cut flag before
    // the kde marker; with no files in it the URI list is used but its action still counts, and an
    // unknown action counts as copy. Other schemes and hosts, relative paths, NUL bytes and plain
    // text give no files, and a fragment is cut off while an escaped "#" stays in the name.
    const std::vector<ForeignCase> cases = {
        {"uri list only",
         {{"text/uri-list", "file:///a/b%20c\r\nfile://localhost/d\r\n# comment\r\n"}},
         {"/a/b c", "/d"},
         false},
        {"gnome list only", {{"x-special/gnome-copied-files", "cut\nfile:///x\nfile:///y%0Az"}}, {"/x", "/y\nz"}, true},
        {"gnome copy", {{"x-special/gnome-copied-files", "copy\nfile:///x\n"}}, {"/x"}, false},
        {"kde cut marker", {{"text/uri-list", "file:///k\r\n"}, {"application/x-kde-cutselection", "1"}}, {"/k"}, true},
        {"kde copy marker",
         {{"text/uri-list", "file:///k\r\n"}, {"application/x-kde-cutselection", "0"}},
         {"/k"},
         false},
        {"gnome decides before kde",
         {{"x-special/gnome-copied-files", "copy\nfile:///g"},
          {"text/uri-list", "file:///g\r\n"},
          {"application/x-kde-cutselection", "1"}},
         {"/g"},
         false},
        {"uri list when the gnome list has no files",
         {{"x-special/gnome-copied-files", "cut\n"}, {"text/uri-list", "file:///u\r\n"}},
         {"/u"},
         true},
        {"unknown gnome action is no marker",
         {{"x-special/gnome-copied-files", "move\nfile:///x"}, {"text/uri-list", "file:///u\r\n"}},
         {"/u"},
         false},
        {"other schemes and hosts left out",
         {{"text/uri-list", "http://example.org/a\r\nfile://otherhost/b\r\nsmb://s/c\r\nfile:///kept\r\n"}},
         {"/kept"},
         false},
        {"only web links", {{"text/uri-list", "https://example.org/\r\n"}}, {}, false},
        {"plain text is not files", {{"text/plain", "/etc/passwd"}}, {}, false},
        {"relative and NUL-bearing paths refused",
         {{"text/uri-list", "file:relative\r\nfile:///a%00b\r\n"}},
         {},
         false},
        {"fragment is not part of the name", {{"text/uri-list", "file:///a%23b#frag\r\n"}}, {"/a#b"}, false},
    };
    for (const ForeignCase& test : cases) {
        QMimeData data;
        // Format names are plain ASCII, so fromLatin1 is enough.
        for (const auto& [format, bytes] : test.formats) data.setData(QString::fromLatin1(format), bytes);
        const ClipboardFiles files = FilesFromMimeData(&data);
        EXPECT_EQ(files.paths, test.paths) << test.name;
        EXPECT_EQ(files.cut, test.cut) << test.name;
    }
    // A null pointer gives no paths.
    EXPECT_TRUE(FilesFromMimeData(nullptr).paths.empty());
}

class FileClipboard : public testing::Test {
protected:
    void TearDown() override { QGuiApplication::clipboard()->clear(); }
};

TEST_F(FileClipboard, CutFilesAreClearedOncePastedCopiedFilesStay) {
    // Cut: the files should go once they have been pasted.
    PutFilesOnClipboard({"/t/one", "/t/two"}, true);
    ASSERT_TRUE(ClipboardHasFiles());
    EXPECT_EQ(ClipboardFilesNow().paths, (std::vector<std::string>{"/t/one", "/t/two"}));
    EXPECT_TRUE(ClipboardFilesNow().cut);
    // Clearing the cut takes cut files off the clipboard.
    ClearCutFromClipboard();
    EXPECT_FALSE(ClipboardHasFiles());

    PutFilesOnClipboard({"/t/one"}, false);
    // Copied files survive the same call.
    ClearCutFromClipboard();
    EXPECT_TRUE(ClipboardHasFiles());
    EXPECT_FALSE(ClipboardFilesNow().cut);
}

TEST_F(FileClipboard, TextOnTheClipboardIsNoFiles) {
    QGuiApplication::clipboard()->setText(QStringLiteral("/etc/passwd"));
    EXPECT_FALSE(ClipboardHasFiles());
    // Clearing the cut leaves plain text on the clipboard as it was.
    ClearCutFromClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("/etc/passwd"));
}

}  // namespace
