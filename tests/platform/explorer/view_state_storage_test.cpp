/*
 * Tests the store of per-folder view states, which is kept in memory by folder name and saved as a
 * text file. The file starts with the header line "kivroViewStates <version>". After it comes one
 * line per folder: the percent-escaped name, then view, sort column, sort direction, grouped and
 * grouping column, a column count, and that many index,width,visible triples. Loading compares the
 * header with the version the caller passes, skips damaged lines and returns the number of the
 * first one. It also merges the records into what is already stored. Store and Load both bring
 * absurd values into range in the same way.
 */
#include "platform/explorer/view_state_storage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <utility>

#include "platform/framework/exceptions.h"
#include "support/temp_folder.h"

namespace {

// kVersion and kHeader must agree: the header is the version written after a single space.
constexpr int kVersion = 4;
constexpr std::string_view kHeader = "kivroViewStates 4\n";

// A reference state where every field differs from the defaults. Its columns are out of index
// order, so a loss of order would show.
TFolderViewState DetailsState() {
    TFolderViewState state;
    state.view = 3;
    state.columns = {{0, 200, true}, {2, 80, false}, {1, 120, true}};
    state.sortColumn = 1;
    state.sortDirection = 2;
    state.grouped = true;
    state.groupingColumn = 2;
    return state;
}

// The defaults match a default TFolderViewState except for the view, which the caller gives.
TFolderViewState State(int view, std::vector<TColumnViewState> columns = {}, int sortColumn = -1,
                       int sortDirection = 0, bool grouped = false, int groupingColumn = -1) {
    TFolderViewState state;
    state.view = view;
    state.columns = std::move(columns);
    state.sortColumn = sortColumn;
    state.sortDirection = sortDirection;
    state.grouped = grouped;
    state.groupingColumn = groupingColumn;
    return state;
}

// The temp folder goes away on return, but the storage already holds what was loaded. The returned
// line number is ignored.
TViewStateStorage LoadedFrom(std::string_view content) {
    TempFolder folder;
    WriteTextFile(folder / "states.dat", content);
    TViewStateStorage storage;
    storage.LoadViewStates(folder / "states.dat", kVersion);
    return storage;
}

TEST(ViewStateStorage, AnyFolderNameSurvivesASaveAndALoad) {
    // The names take in escapes, line breaks, bytes that are not UTF-8, and the empty name.
    const std::vector<std::string> names = {
        "/home/user/My Documents",
        " blanks around ",
        "/tmp/line\nbreak\r\nand\rreturn\n",
        "/tmp/tab\there",
        "/tmp/100% %41 %",
        "/tmp/not utf-8 \xE9t\xE9 \xFF\xFE",
        "/tmp/grüße",
        "/tmp/\x7F\x01" "control\x1F",
        "/tmp/comma,1,2 0 0 -1",
        "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}",
        "",
    };
    TempFolder folder;
    const std::string file = folder / "states1.dat";
    TViewStateStorage saved;
    // Each folder gets a slightly different state, so a lookup that returned the wrong record
    // would fail.
    for (std::size_t i = 0; i < names.size(); ++i) {
        TFolderViewState state = DetailsState();
        state.view = static_cast<int>(i % 8);
        state.columns[0].width = static_cast<int>(10 * i);
        state.grouped = i % 2 == 0;
        saved.Store(names[i], state);
    }
    saved.SaveViewStates(file, kVersion);

    const std::string bytes = ReadTextFile(file);
    // Header plus one line per folder: each name's line breaks must have been escaped.
    EXPECT_EQ(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')), names.size() + 1)
        << "one line per folder";

    TViewStateStorage loaded;
    loaded.LoadViewStates(file, kVersion);
    EXPECT_EQ(loaded.Count(), names.size());
    for (const std::string& name : names) {
        ASSERT_NE(loaded.Find(name), nullptr) << name;
        EXPECT_EQ(*loaded.Find(name), *saved.Find(name)) << name;
    }
}

// Files written by earlier runs must keep loading, so the layout is pinned byte for byte.
TEST(ViewStateStorage, TheFileLayoutStaysAsDocumented) {
    TempFolder folder;
    const std::string file = folder / "states.dat";
    TViewStateStorage storage;
    storage.Store("::{20D04FE0-3AEA-1069-A2D8-08002B30309D}", TFolderViewState{});
    storage.Store("/home/a b%\n", DetailsState());
    storage.SaveViewStates(file, kVersion);
    // The records come out in a different order from how they were stored, with the "/home…" line
    // first. A space is written as %20, % as %25 and a newline as %0A.
    EXPECT_EQ(ReadTextFile(file),
              "kivroViewStates 4\n"
              "/home/a%20b%25%0A 3 1 2 1 2 3 0,200,1 2,80,0 1,120,1\n"
              "::{20D04FE0-3AEA-1069-A2D8-08002B30309D} 2 -1 0 0 -1 0\n");

    // Lowercase hex in an escape must load too.
    const TViewStateStorage handWritten = LoadedFrom(std::string(kHeader) +
                                                     "/home/a%20b%25%0a 3 1 2 1 2 3 0,200,1 2,80,0 1,120,1\n");
    ASSERT_NE(handWritten.Find("/home/a b%\n"), nullptr);
    EXPECT_EQ(*handWritten.Find("/home/a b%\n"), DetailsState());
}

TEST(ViewStateStorage, AFileOfAnotherVersionOrNotOursLoadsNothing) {
    const std::string record = "/data 3 -1 0 0 -1 0\n";
    const std::vector<std::string> contents = {
        "kivroViewStates 3\n" + record,
        "kivroViewStates 04\n" + record,
        "kivroViewStates 4 \n" + record,
        "kivroViewStates 4\r\n" + record,
        "KIVROVIEWSTATES 4\n" + record,
        "kivroViewStates\n" + record,
        record,
        "<settings />\r\n",
        std::string("\0\x01\xFF\n", 4) + record,
        "",
    };
    // A rejected header must leave the store exactly as it was, with its one prior record.
    for (const std::string& content : contents) {
        TempFolder folder;
        WriteTextFile(folder / "states.dat", content);
        TViewStateStorage storage;
        storage.Store("/home", DetailsState());
        storage.LoadViewStates(folder / "states.dat", kVersion);
        EXPECT_EQ(storage.Count(), 1u) << content;
        EXPECT_EQ(*storage.Find("/home"), DetailsState()) << content;
    }

    // The version is the caller's, not the file's.
    TempFolder folder;
    TViewStateStorage saved;
    saved.Store("/data", DetailsState());
    saved.SaveViewStates(folder / "states.dat", 3);
    TViewStateStorage loaded;
    loaded.LoadViewStates(folder / "states.dat", kVersion);
    EXPECT_EQ(loaded.Count(), 0u);
    loaded.LoadViewStates(folder / "states.dat", 3);
    EXPECT_EQ(loaded.Count(), 1u);
}

TEST(ViewStateStorage, DamagedRecordsAreSkippedAndTheRestLoads) {
    // Wrong field counts, extra or doubled spaces, and a count that disagrees with the triples all
    // count as damage. So do malformed triples, a sign or decimal point, grouped not 0 or 1, a
    // trailing CR, broken escapes, a tab, a NUL, and bytes that are not text.
    const std::vector<std::string> damaged = {
        "/x 3 -1 0 0 -1",
        "/x 3 -1 0 0 -1 0 extra",
        "/x 3 -1 0 0 -1 0 ",
        "/x  3 -1 0 0 -1 0",
        "/x 3 -1 0 0 -1 1",
        "/x 3 -1 0 0 -1 2 0,100,1",
        "/x 3 -1 0 0 -1 1 0,100",
        "/x 3 -1 0 0 -1 1 0,100,1,5",
        "/x 3 -1 0 0 -1 1 0,,1",
        "/x 3 -1 0 0 -1 1 0,100,yes",
        "/x 3 -1 0 0 -1 -1",
        "/x three -1 0 0 -1 0",
        "/x 3 +1 0 0 -1 0",
        "/x 3 1.5 0 0 -1 0",
        "/x 3 -1 0 2 -1 0",
        "/x 3 -1 0 0 -1 0\r",
        "/x%4 3 -1 0 0 -1 0",
        "/x%G1 3 -1 0 0 -1 0",
        "/x% 3 -1 0 0 -1 0",
        "/x\t3 -1 0 0 -1 0",
        "/x\ty 3 -1 0 0 -1 0",
        std::string("/x\0y 3 -1 0 0 -1 0", 18),
        "\xFF\xFE\x01\x02",
    };
    std::string content(kHeader);
    // The blank line after /first is skipped like a damaged one.
    content += "/first 3 1 2 1 2 3 0,200,1 2,80,0 1,120,1\n\n";
    for (const std::string& line : damaged) content += line + "\n";
    content += "/last 3 1 2 1 2 3 0,200,1 2,80,0 1,120,1\n";

    const TViewStateStorage storage = LoadedFrom(content);
    EXPECT_EQ(storage.Count(), 2u);
    EXPECT_EQ(storage.Find("/x"), nullptr);
    ASSERT_NE(storage.Find("/first"), nullptr);
    ASSERT_NE(storage.Find("/last"), nullptr);
    EXPECT_EQ(*storage.Find("/first"), DetailsState());
    EXPECT_EQ(*storage.Find("/last"), DetailsState());
}

// The load names the first line that did not read, so that the file can be told and kept before
// the next save replaces it; another version is no damage.
TEST(ViewStateStorage, TheLoadNamesTheFirstDamagedLine) {
    const std::string record = "/data 3 -1 0 0 -1 0\n";
    const struct {
        std::string content;
        int line;
    } cases[] = {
        {std::string(kHeader) + record + record, 0},
        {std::string(kHeader), 0},
        {"kivroViewStates 3\n" + record, 0},
        {"kivroViewStates 17\n" + record, 0},
        {"", 1},
        {"kivroView", 1},
        {"kivroViewStates 4", 1},
        {"kivroViewStates 04\n" + record, 1},
        {"kivroViewStates 4\r\n" + record, 1},
        {"<settings />\r\n", 1},
        {std::string("\0\0\0\0", 4), 1},
        {std::string(kHeader) + record + "/x three -1 0 0 -1 0\n" + record + "/y\n", 3},
        {std::string(kHeader) + record + "\n" + "/data 3 -1", 4},
        {std::string(kHeader) + "/data 3 -1 0 0 -1 1 0,100", 2},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        WriteTextFile(folder / "states.dat", c.content);
        TViewStateStorage storage;
        EXPECT_EQ(storage.LoadViewStates(folder / "states.dat", kVersion), c.line) << testing::PrintToString(c.content);
    }
}

// A write cut short anywhere (a full disk before the save file was used, a copy broken off) must
// never load a value the pane did not have: a cut record is dropped, not read short.
TEST(ViewStateStorage, ATruncatedFileLoadsOnlyItsWholeRecords) {
    TempFolder folder;
    TViewStateStorage saved;
    saved.Store("/a", DetailsState());
    TFolderViewState wide = DetailsState();
    wide.columns = {{0, 1234, true}, {12, 5678, true}};
    saved.Store("/b%20", wide);
    saved.Store("/c", TFolderViewState{});
    saved.SaveViewStates(folder / "full.dat", kVersion);
    const std::string bytes = ReadTextFile(folder / "full.dat");

    // Every prefix of a whole save is loaded, from empty to complete. Any record that loads must
    // equal what was saved.
    for (std::size_t length = 0; length <= bytes.size(); ++length) {
        const TViewStateStorage loaded = LoadedFrom(std::string_view(bytes).substr(0, length));
        for (const char* name : {"/a", "/b%20", "/c"}) {
            if (const TFolderViewState* state = loaded.Find(name)) {
                EXPECT_EQ(*state, *saved.Find(name)) << "cut at " << length;
            }
        }
        // A record loads only once its newline is in. For example, cutting just before the final
        // '\n' leaves three newlines, so 3 − 1 = 2 records load.
        const auto lineEnds = std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length), '\n');
        EXPECT_EQ(loaded.Count(), static_cast<std::size_t>(std::max<std::ptrdiff_t>(lineEnds - 1, 0)))
            << "cut at " << length;
    }
}

TEST(ViewStateStorage, AMissingOrUnreadableFileLeavesTheStoreAsItIs) {
    TempFolder folder;
    TViewStateStorage storage;
    storage.Store("/home", DetailsState());
    storage.LoadViewStates(folder / "missing.dat", kVersion);
    // A missing file loads nothing and raises nothing, but a path that is a folder raises.
    EXPECT_THROW(storage.LoadViewStates(folder.Path(), kVersion), Exception);
    EXPECT_EQ(storage.Count(), 1u);
    EXPECT_EQ(*storage.Find("/home"), DetailsState());
}

TEST(ViewStateStorage, LoadingReplacesTheSameFoldersAndKeepsTheOthers) {
    TViewStateStorage storage;
    storage.Store("/kept", DetailsState());
    storage.Store("/replaced", DetailsState());
    TempFolder folder;
    // Records merge into the store. For a folder listed twice in the file, the later line wins.
    WriteTextFile(folder / "states.dat", std::string(kHeader) +
                                             "/replaced 0 -1 0 0 -1 0\n"
                                             "/new 1 -1 0 0 -1 0\n"
                                             "/replaced 4 -1 0 0 -1 1 0,50,1\n");
    storage.LoadViewStates(folder / "states.dat", kVersion);

    EXPECT_EQ(storage.Count(), 3u);
    EXPECT_EQ(*storage.Find("/kept"), DetailsState());
    EXPECT_EQ(*storage.Find("/new"), State(1));
    EXPECT_EQ(*storage.Find("/replaced"), State(4, {{0, 50, true}}))
        << "the last record of a folder holds";

    storage.Clear();
    EXPECT_EQ(storage.Count(), 0u);
    EXPECT_EQ(storage.Find("/kept"), nullptr);
}

TEST(ViewStateStorage, AbsurdValuesAreMadeSound) {
    constexpr int kMaxWidth = TViewStateStorage::kMaxColumnWidth;
    struct Case {
        std::string fields;  // after the name
        TFolderViewState expected;
    };
    // A view out of range becomes 2, and widths are clamped to [0, kMaxWidth]. A column with an
    // index out of range, or a repeat of an earlier index, is dropped. A sort column out of range
    // resets to -1, and a sort direction that does not fit is set to 0. Grouped with no valid
    // grouping column is turned off, while a grouping column is kept when grouped is off.
    const std::vector<Case> cases = {
        {"8 -1 0 0 -1 0", State(2)},
        {"-1 -1 0 0 -1 0", State(2)},
        {"99999999999999999999999 -1 0 0 -1 0", State(2)},
        {"3 -1 0 0 -1 3 0,-5,1 1,10001,1 2,99999999999999999999999,0",
         State(3, {{0, 0, true}, {1, kMaxWidth, true}, {2, kMaxWidth, false}})},
        {"3 -1 0 0 -1 4 5,10,1 -1,10,1 256,10,1 5,20,0", State(3, {{5, 10, true}})},
        {"3 0 3 0 -1 0", State(3, {}, 0, 0)},
        {"3 0 -1 0 -1 0", State(3, {}, 0, 0)},
        {"3 256 1 0 -1 0", State(3)},
        {"3 -7 2 0 -1 0", State(3)},
        {"3 -1 1 0 -1 0", State(3)},
        {"3 -1 0 1 -7 0", State(3)},
        {"3 -1 0 1 256 0", State(3)},
        {"3 -1 0 1 -1 0", State(3)},
        {"3 -1 0 0 4 0", State(3, {}, -1, 0, false, 4)},
    };
    for (const Case& test : cases) {
        const TViewStateStorage storage = LoadedFrom(std::string(kHeader) + "/f " + test.fields + "\n");
        ASSERT_NE(storage.Find("/f"), nullptr) << test.fields;
        EXPECT_EQ(*storage.Find("/f"), test.expected) << test.fields;
    }

    // The line claims 1000 columns and has them all. Only the first kMaxColumns are kept, and the
    // record still loads.
    std::string many = "/f 3 -1 0 0 -1 1000";
    for (int i = 0; i < 1000; ++i) many.append(" ").append(std::to_string(i)).append(",10,1");
    const TViewStateStorage storage = LoadedFrom(std::string(kHeader) + many + "\n");
    ASSERT_NE(storage.Find("/f"), nullptr);
    ASSERT_EQ(storage.Find("/f")->columns.size(), static_cast<std::size_t>(TViewStateStorage::kMaxColumns));
    EXPECT_EQ(storage.Find("/f")->columns.back().index, TViewStateStorage::kMaxColumns - 1);
}

// A pane's state is kept as a reload would give it, so a restart never changes what it shows.
TEST(ViewStateStorage, WhatIsStoredIsWhatAReloadGives) {
    TFolderViewState absurd;
    absurd.view = 12;
    absurd.columns = {{1, -3, true}, {1, 40, true}, {900, 10, true}, {0, 1 << 30, false}};
    absurd.sortColumn = 1;
    absurd.sortDirection = 7;
    absurd.grouped = true;
    absurd.groupingColumn = -2;
    TViewStateStorage storage;
    // View 12 becomes 2 and the repeated index 1 is dropped, as is index 900. The widths become 0
    // and kMaxWidth, the sort direction 0, and grouping with column -2 is turned off.
    storage.Store("/f", absurd);
    EXPECT_EQ(*storage.Find("/f"),
              State(2, {{1, 0, true}, {0, TViewStateStorage::kMaxColumnWidth, false}}, 1));

    TempFolder folder;
    storage.SaveViewStates(folder / "states.dat", kVersion);
    TViewStateStorage loaded;
    loaded.LoadViewStates(folder / "states.dat", kVersion);
    EXPECT_EQ(*loaded.Find("/f"), *storage.Find("/f"));
}

TEST(ViewStateStorage, AFailedSaveRaisesNamingTheFileAndKeepsTheOldOne) {
    TempFolder folder;
    TViewStateStorage storage;
    storage.Store("/home", DetailsState());

    // A folder stands where the file should go. The save must raise with the path in its message
    // and leave the folder in place.
    const std::string aFolder = folder / "states1.dat";
    MakeFolders(aFolder + "/inside");
    try {
        storage.SaveViewStates(aFolder, kVersion);
        ADD_FAILURE() << "no error";
    } catch (const EFCreateError& e) {
        EXPECT_NE(e.Message().find(aFolder), std::string::npos) << e.Message();
    }
    EXPECT_TRUE(std::filesystem::is_directory(aFolder + "/inside"));

    // The disk fills up part way through the new content.
    const std::string file = folder / "states2.dat";
    storage.SaveViewStates(file, kVersion);
    const std::string old = ReadTextFile(file);
    for (int i = 0; i < 200; ++i) storage.Store("/folder/" + std::to_string(i), DetailsState());

    // The file size limit is set just above the old file, so the larger new content cannot be
    // written. SIGXFSZ is ignored so the write fails instead of ending the process. Both are
    // restored before the checks.
    struct rlimit previous {};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = previous;
    small.rlim_cur = old.size() + 16;
    ::setrlimit(RLIMIT_FSIZE, &small);
    bool raised = false;
    try {
        storage.SaveViewStates(file, kVersion);
    } catch (const EFCreateError& e) {
        raised = e.Message().find(file) != std::string::npos;
    }
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_TRUE(raised);
    // The failed save must leave the earlier file's bytes untouched.
    EXPECT_EQ(ReadTextFile(file), old);
}

}  // namespace
