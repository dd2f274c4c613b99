// A pane's listing under random interleavings of what a user and the disk do to it: browsing,
// stepping back and forward, going up, refreshing, filtering, grouping, sorting and switching
// views, issued while earlier listings are still coming in, over folders of 0 to 20,000 entries,
// while another thread creates, renames and deletes entries. Whenever things settle (the disk
// left alone, the pane's listing in and its change notifications delivered) the pane lists each
// entry of its folder exactly once, as read from the disk and passed through the filter; the
// groups add up to the rows, and the count the status bar shows equals them.
//
// The normal run is short. Longer runs, by hand, with the seed a failure printed or another:
//   KIVRO_LISTING_STEPS=5000 KIVRO_LISTING_SEED=1234 QT_QPA_PLATFORM=offscreen build/debug/tests/pane_listing_test
// KIVRO_LISTING_BIG sets the size of the largest folder (default 20000).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <functional>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "platform/explorer/explorer_pane.h"
#include "platform/explorer/folder_history.h"
#include "platform/explorer/path_box.h"
#include "platform/shell/change_notifier.h"
#include "support/temp_folder.h"
#include "window/mask.h"

namespace {

namespace fs = std::filesystem;

int EnvironmentNumber(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

void MakeEmptyFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
}

// Names of several types, so that grouping by type makes several groups.
std::string EntryName(const char* prefix, int number) {
    static const char* const kExtensions[] = {".txt", ".txt", ".txt", ".jpg", ".dat", ""};
    char name[64];
    std::snprintf(name, sizeof name, "%s%05d%s", prefix, number, kExtensions[number % 6]);
    return name;
}

// Folders of 0 to `big` entries under one root, with a few subfolders to go up from.
struct Tree {
    TempFolder root;
    std::vector<std::string> folders;  // those browsed to; the root first
    std::string largest;               // the largest, browsed to more often: its listing takes longest
    std::vector<std::string> changing;  // those the disk mutator changes: all but the empty one

    explicit Tree(int bigEntries) {
        folders.push_back(root.Path());
        const std::pair<const char*, int> sizes[] = {{"empty", 0}, {"small", 40}, {"mid", 2500}, {"big", bigEntries}};
        for (const auto& [name, entries] : sizes) {
            const std::string folder = root / name;
            MakeFolders(folder);
            for (int i = 0; i < entries; ++i) MakeEmptyFile(folder + "/" + EntryName("g", i));
            folders.push_back(folder);
            if (entries > 0) changing.push_back(folder);
        }
        largest = root / "big";
        MakeFolders(root / "small/inner");
        folders.push_back(root / "small/inner");
        changing.push_back(root / "small/inner");
    }
};

// Creates, renames and deletes entries in the folders while not paused; also deletes and makes
// again the same name, which a listing in progress may then meet twice.
class DiskMutator {
public:
    DiskMutator(std::vector<std::string> folders, unsigned seed) : folders_(std::move(folders)), random_(seed) {
        thread_ = std::thread([this] { Run(); });
    }
    ~DiskMutator() {
        stop_ = true;
        thread_.join();
    }
    // Returns once no change is under way.
    void Pause() {
        pause_ = true;
        const std::lock_guard<std::mutex> changing(changing_);
    }
    void Resume() { pause_ = false; }
    // Changes go mostly to this folder (the one shown), when it is one of the folders.
    void Focus(const std::string& folder) {
        const auto found = std::find(folders_.begin(), folders_.end(), folder);
        focus_ = found == folders_.end() ? -1 : static_cast<int>(found - folders_.begin());
    }

private:
    void Run() {
        while (!stop_) {
            {
                const std::lock_guard<std::mutex> changing(changing_);
                if (!pause_) ChangeOnce();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }

    void ChangeOnce() {
        const int focus = focus_;
        const std::size_t at = focus >= 0 && random_() % 4 != 0 ? static_cast<std::size_t>(focus)
                                                                 : random_() % folders_.size();
        const std::string& folder = folders_[at];
        std::vector<std::string>& made = made_[folder];
        const auto path = [&](const std::string& name) { return folder + "/" + name; };
        const unsigned what = random_() % 4;
        if (what == 0 || made.empty()) {
            made.push_back(EntryName("m", static_cast<int>(random_() % 100000)));
            MakeEmptyFile(path(made.back()));
            return;
        }
        const std::size_t pick = random_() % made.size();
        if (what == 1) {
            const std::string to = EntryName("r", static_cast<int>(random_() % 100000));
            if (::rename(path(made[pick]).c_str(), path(to).c_str()) == 0) made[pick] = to;
        } else if (what == 2) {
            ::unlink(path(made[pick]).c_str());
            made.erase(made.begin() + static_cast<std::ptrdiff_t>(pick));
        } else {
            ::unlink(path(made[pick]).c_str());
            MakeEmptyFile(path(made[pick]));
        }
    }

    std::vector<std::string> folders_;
    std::map<std::string, std::vector<std::string>> made_;  // by folder: the entries made here
    std::mt19937 random_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> pause_{false};
    std::mutex changing_;  // held while a change is made
    std::atomic<int> focus_{-1};
    std::thread thread_;
};

class PaneListing : public testing::Test {
protected:
    void SetUp() override {
        GlobalChangeNotifier().ChangeDispatchDelay = 20;
        GlobalChangeNotifier().RegisterControlWatch(&pane);
        pane.resize(700, 500);
        pane.show();
        pane.SetExplorerCombobox(&box);
        box.SetLinkedPane(&pane);
        pane.OnRootRebuild = [this](FolderBrowser* sender) {
            GlobalChangeNotifier().SetControlWatchFolder(&pane, sender->CurrentFolder().ParsingName());
        };
        pane.OnEnumFolder = [this](FolderBrowser*, const TNamespace& item, bool& allow) {
            allow = !filtered || mask.Matches(item.NameInFolder());
        };
    }

    void TearDown() override { GlobalChangeNotifier().ChangeDispatchDelay = 750; }

    bool Lists(const std::string& name) {
        if (pane.Model().IndexOf(name) >= 0) return true;
        return std::any_of(pane.HeldBack().begin(), pane.HeldBack().end(),
                           [&](const TNamespace& item) { return item.NameInFolder() == name; });
    }

    // A name made and then deleted in the folder shown: once the pane has seen both, every change
    // before them was delivered and applied.
    bool Settle() {
        const std::string folder = pane.CurrentFolder().ParsingName();
        const std::string name = "zz-settle.mark";
        MakeEmptyFile(folder + "/" + name);
        const bool seen = WaitUntil([&] { return !pane.Enumerating() && Lists(name); }, 60000);
        ::unlink((folder + "/" + name).c_str());
        return WaitUntil([&] { return !pane.Enumerating() && !Lists(name); }, 60000) && seen;
    }

    // Each entry the folder holds (and the filter passes) once, in the rows, the model and the
    // groups alike. Empty when all is well; what differs otherwise.
    std::string Mismatch() {
        std::multiset<std::string> expected;
        for (const auto& entry : fs::directory_iterator(pane.CurrentFolder().ParsingName())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with('.') || (filtered && !mask.Matches(name))) continue;
            expected.insert(name);
        }
        std::multiset<std::string> rows;
        for (int row = 0; row < pane.RowCount(); ++row) {
            rows.insert(pane.ItemNamespace(pane.ItemAtRow(row))->NameInFolder());
        }
        std::multiset<std::string> model;
        for (const TNamespace& item : pane.Model().Items()) model.insert(item.NameInFolder());
        std::ostringstream out;
        const auto compare = [&](const char* what, const std::multiset<std::string>& actual) {
            if (actual == expected) return;
            out << what << ": " << actual.size() << " listed, " << expected.size() << " on disk;";
            int shown = 0;
            for (const std::string& name : expected) {
                if (actual.count(name) != 1 && shown++ < 5) out << " " << name << " x" << actual.count(name);
            }
            for (const std::string& name : actual) {
                if (expected.count(name) == 0 && shown++ < 10) out << " " << name << " (not on disk)";
            }
            out << "\n";
        };
        compare("rows", rows);
        compare("model", model);
        const int count = pane.ItemCount();
        if (count != static_cast<int>(expected.size())) out << "status count " << count << "\n";
        if (pane.Grouped()) {
            int next = 0;
            for (const TGroup& group : pane.Groups()) {
                if (group.firstRow != next) out << "group " << group.caption << " starts at " << group.firstRow << "\n";
                next = group.firstRow + group.rowCount;
            }
            if (next != pane.RowCount()) out << "groups hold " << next << " of " << pane.RowCount() << " rows\n";
        }
        return out.str();
    }

    TVirtualExplorerEasyListview pane;
    TVirtualExplorerCombobox box;
    TVirtualShellHistory history;
    TMask mask{"*9?.txt"};
    bool filtered = false;
};

// Items that came in wait to join the rows until the next merge, which comes now and then while a
// large folder comes in. Ordering the pane anew meanwhile must leave them to that merge.
TEST_F(PaneListing, ItemsWaitingToJoinJoinOnceWhenThePaneIsOrderedAnew) {
    const std::pair<const char*, std::function<void()>> orderings[] = {
        {"sorted by size", [&] { pane.Column(1).SetSortDirection(esdAscending); }},
        {"grouped by type", [&] { pane.SetGroupingColumn(3); pane.SetGrouped(true); }},
        {"grouping off", [&] { pane.SetGrouped(false); }},
    };
    TempFolder folder;
    for (const char* name : {"a.txt", "b.txt", "c.dat"}) MakeEmptyFile(folder / name);
    pane.BrowseToPath(folder.Path());
    ASSERT_TRUE(WaitUntil([&] { return !pane.Enumerating(); }));
    int notified = 0;
    pane.OnShellNotify = [&](FolderBrowser*) { ++notified; };
    int round = 0;
    for (const auto& [what, ordering] : orderings) {
        SCOPED_TRACE(what);
        // As a change on disk brings them in: the items join the model, then their change ends.
        std::vector<std::string> names;
        std::vector<TNamespace> items;
        for (const char* extension : {".txt", ".jpg"}) {
            names.push_back(NumberedName("w", round) + extension);
            MakeEmptyFile(folder / names.back());
            items.push_back(*TNamespace::FromId({ItemKind::File, folder / names.back()}));
        }
        ++round;
        pane.Model().Append(std::move(items));
        ordering();
        const int before = notified;
        pane.FolderChanged({folder.Path(), false, names});
        ASSERT_TRUE(WaitUntil([&] { return notified > before; }));
        EXPECT_EQ(Mismatch(), "");
    }
}

TEST_F(PaneListing, ListsEachEntryOnceWhateverOverlapsTheListing) {
    const int steps = EnvironmentNumber("KIVRO_LISTING_STEPS", 200);
    const unsigned seed = static_cast<unsigned>(EnvironmentNumber("KIVRO_LISTING_SEED", 27));
    const Tree tree(EnvironmentNumber("KIVRO_LISTING_BIG", 20000));
    std::mt19937 random(seed);
    const auto chance = [&](unsigned percent) { return random() % 100 < percent; };

    pane.BrowseToPath(tree.root.Path());
    ASSERT_TRUE(WaitUntil([&] { return !pane.Enumerating(); }));
    history.SetPathBox(&box);  // from here on: stepping back never leaves the tree
    DiskMutator mutator(tree.changing, seed);
    std::deque<std::string> done;  // the last actions, told on failure
    for (int step = 0; step < steps; ++step) {
        std::string action;
        switch (random() % 10) {
            case 0:
            case 1: {
                const std::string& folder = chance(30) ? tree.largest : tree.folders[random() % tree.folders.size()];
                action = "browse " + fs::path(folder).filename().string();
                if (chance(50)) {
                    box.SetPath(folder);  // typed into the path box
                } else {
                    pane.BrowseToPath(folder);
                }
                break;
            }
            case 2: action = "back"; history.HistoryStepBack(); break;
            case 3: action = "forward"; history.HistoryStepForward(); break;
            case 4:
                action = "up";
                if (pane.CurrentFolder().ParsingName() != tree.root.Path()) pane.BrowseUpOneLevel();
                break;
            case 5: action = "refresh"; pane.RefreshFolder(); break;
            case 6:
                filtered = !filtered;
                action = filtered ? "filter on" : "filter off";
                pane.ReadmitItems();
                break;
            case 7: {
                const int column = static_cast<int>(random() % 5) - 1;  // -1: no grouping column
                action = "group by " + std::to_string(column);
                pane.SetGroupingColumn(column);
                pane.SetGrouped(column >= 0 && chance(80));
                break;
            }
            case 8: {
                const int column = static_cast<int>(random() % 4);
                action = "sort by " + std::to_string(column);
                pane.Column(column).SetSortDirection(static_cast<TEasySortDirection>(random() % 3));
                break;
            }
            default:
                action = "view";
                pane.SetView(static_cast<int>(random() % 8));
                break;
        }
        mutator.Focus(pane.CurrentFolder().ParsingName());
        done.push_back(std::to_string(step) + " " + action);
        if (done.size() > 12) done.pop_front();
        // Until the listing is in or holds some number of items: the next action often meets a
        // listing part of the way in, however fast the machine lists.
        QCoreApplication::processEvents();
        if (!chance(25)) {
            const int items = static_cast<int>(random() % 24000);
            WaitUntil([&] { return !pane.Enumerating() || pane.ItemCount() >= items; }, 60000);
        }
        if (!chance(75)) continue;

        mutator.Pause();
        std::ostringstream context;
        context << "seed " << seed << ", step " << step << ", folder " << pane.CurrentFolder().ParsingName()
                << (filtered ? " (filtered)" : "") << "; last actions:";
        for (const std::string& line : done) context << "\n  " << line;
        ASSERT_TRUE(Settle()) << "the pane did not settle; " << context.str();
        const std::string mismatch = Mismatch();
        ASSERT_EQ(mismatch, "") << context.str();
        mutator.Resume();
    }
}

}  // namespace
