/*
 * Checks how TPaneOrder maps a pane's rows onto the items of a TFolderModel. It covers sorting by
 * each column, with folders first and name breaking ties, and grouping into captioned groups. It
 * also covers following appends, removals, replacements and takes while keeping RowOf and
 * ModelIndexAt inverse to each other. Each fixture fills a model and gives the order the columns
 * ColumnsFor offers for a folder. Sort and grouping are set before Rebuild or ApplyChange, and
 * results are read only through the rows, so Names and Captions show what a pane would list. The
 * larger fixture compares every incremental update with a fresh order built from scratch under the
 * same settings.
 */
#include "platform/explorer/pane_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include <sys/stat.h>

#include "platform/text/collation.h"

namespace {

// A fixed present in nanoseconds, passed to every Rebuild and ApplyChange, so age groups and time
// sorts never depend on the clock.
constexpr std::int64_t kNow = 2'000'000'000LL * 1'000'000'000LL;
// One day in nanoseconds, the unit of FileFacts::modifiedNs, used to turn ageDays into a
// modification time.
constexpr std::int64_t kDay = 24LL * 3600 * 1'000'000'000LL;

struct Entry {
    std::string name;
    std::int64_t size = 0;
    std::int64_t ageDays = 0;
    bool folder = false;
    std::uint32_t permissions = 0644;
};

// Builds /folder/<name>: a folder always gets size 0, the modification time lies ageDays whole
// days before kNow (ageDays 3 gives kNow - 3 * kDay), and the mode joins the sys/stat.h file-type
// bit with the permission bits.
TNamespace Make(const Entry& entry) {
    FileFacts facts;
    facts.isFolder = entry.folder;
    facts.size = entry.folder ? 0 : entry.size;
    facts.modifiedNs = kNow - entry.ageDays * kDay;
    facts.mode = (entry.folder ? S_IFDIR : S_IFREG) | entry.permissions;
    return TNamespace::File("/folder/" + entry.name, facts);
}

class PaneOrder : public testing::Test {
protected:
    void SetUp() override {
        order.SetColumns(ColumnsFor(Make({"folder", 0, 0, true})));
        std::vector<TNamespace> items;
        for (const Entry& entry : entries) items.push_back(Make(entry));
        // No order is built here; each test sets grouping first and then calls Sort or Rebuild.
        model.Append(std::move(items));
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        // Walks rows in display order and maps each through ModelIndexAt, so the list shows the
        // order's view, not the model's own order.
        for (int row = 0; row < order.RowCount(); ++row) names.push_back(model.At(order.ModelIndexAt(row)).NameInFolder());
        return names;
    }

    std::vector<std::string> Captions() const {
        std::vector<std::string> captions;
        // One entry per group as caption:rowCount, for example F:3.
        for (const TGroup& group : order.Groups()) captions.push_back(group.caption + ":" + std::to_string(group.rowCount));
        return captions;
    }

    // The sort is applied by a full Rebuild at kNow, so the result never depends on earlier
    // incremental updates.
    void Sort(int column, TEasySortDirection direction) {
        order.SetSort(column, direction);
        order.Rebuild(model, kNow);
    }

    // Listing order matters for esdNone. There are two folders, names differing in case and in
    // digit count, one starting with a digit, one with an underscore, and the only 0755 item. No
    // two files tie on size or age.
    std::vector<Entry> entries = {
        {"file10.txt", 2000, 400},  {"file2.txt", 10, 3},       {"File1.txt", 0, 0},
        {"zeta", 0, 0, true},       {"alpha", 0, 40, true},     {"Beta.jpg", 5'000'000, 10},
        {"9lives.doc", 20'000, 100, false, 0755}, {"_under", 2'000'000'000, 1000}};
    TFolderModel model;
    TPaneOrder order;
};

TEST_F(PaneOrder, SortsFoldersFirstInNaturalCaseInsensitiveOrder) {
    // Case is ignored and digit runs compare as numbers, so File1 < file2 < file10; _under and
    // 9lives.doc come before the letters.
    Sort(0, esdAscending);
    EXPECT_EQ(Names(), (std::vector<std::string>{"alpha", "zeta", "_under", "9lives.doc", "Beta.jpg", "File1.txt",
                                                 "file2.txt", "file10.txt"}));
    // Files and folders are each reversed, but folders still lead.
    Sort(0, esdDescending);
    EXPECT_EQ(Names(), (std::vector<std::string>{"zeta", "alpha", "file10.txt", "file2.txt", "File1.txt", "Beta.jpg",
                                                 "9lives.doc", "_under"}));
    Sort(0, esdNone);  // the listing order
    // Without a sort the rows keep append order: file10.txt came first, _under last.
    EXPECT_EQ(Names()[0], "file10.txt");
    EXPECT_EQ(Names()[7], "_under");
}

TEST_F(PaneOrder, SortsByEveryColumnWithTiesByName) {
    // Rows right after the two folders. Column 1 is size (0, 10, 2000, 20000 bytes ascending).
    // Column 2 is modification time, so ascending starts with the oldest, _under at 1000 days. In
    // column 4, descending puts the one 0755 item first.
    const struct {
        int column;
        TEasySortDirection direction;
        std::vector<std::string> first;  // the first rows after the folders
    } cases[] = {
        {1, esdAscending, {"File1.txt", "file2.txt", "file10.txt", "9lives.doc"}},
        {1, esdDescending, {"_under", "Beta.jpg", "9lives.doc", "file10.txt"}},
        {2, esdAscending, {"_under", "file10.txt", "9lives.doc", "Beta.jpg"}},
        {2, esdDescending, {"File1.txt", "file2.txt", "Beta.jpg", "9lives.doc"}},
        {4, esdDescending, {"9lives.doc"}},
    };
    for (const auto& c : cases) {
        Sort(c.column, c.direction);
        const std::vector<std::string> names = Names();
        // begin() + 2 skips the two folders, which lead in every direction; only a prefix of
        // c.first.size() rows is compared.
        EXPECT_EQ(std::vector<std::string>(names.begin() + 2, names.begin() + 2 + static_cast<long>(c.first.size())), c.first)
            << "column " << c.column << " direction " << c.direction;
    }
}

TEST_F(PaneOrder, GroupsByEachColumn) {
    order.SetGrouped(true);
    const struct {
        int column;
        std::vector<std::string> groups;
    } cases[] = {
        {0, {"0-9:1", "A:1", "B:1", "F:3", "Z:1", "Other:1"}},
        {1, {"Folders:2", "Empty:1", "Tiny:2", "Small:1", "Medium:1", "Huge:1"}},
        {2, {"Last 24 Hours:2", "Last Week:1", "Last Month:1", "Last Year:2", "Older:2"}},
        {4, {"rw-r--r--:7", "rwxr-xr-x:1"}},
    };
    for (const auto& c : cases) {
        // Every listed column must be accepted.
        ASSERT_TRUE(order.SetGroupingColumn(c.column));
        Sort(0, esdAscending);
        EXPECT_EQ(Captions(), c.groups) << "column " << c.column;
    }
    EXPECT_FALSE(order.SetGroupingColumn(7));  // names no column: refused, kept
    EXPECT_EQ(order.GroupingColumn(), 4);
    // -1 is accepted, and after a rebuild there are no groups even though SetGrouped(true) still
    // holds.
    EXPECT_TRUE(order.SetGroupingColumn(-1));
    order.Rebuild(model, kNow);
    EXPECT_TRUE(order.Groups().empty());
}

TEST_F(PaneOrder, FollowsTheModelAsItChanges) {
    order.SetGrouped(true);
    order.SetGroupingColumn(0);
    Sort(0, esdAscending);
    order.SetGroupCollapsed(3, true);  // "F"
    const auto apply = [&](const FolderModelChange& change) { order.ApplyChange(model, change, kNow); };
    // From here each model change reaches the order through ApplyChange alone, until the Sort
    // below rebuilds.
    model.OnChange = apply;

    model.Append({Make({"file3.txt"}), Make({"gamma"})});  // a new group "G" appears
    // Rows run group by group: 9lives.doc, alpha, Beta.jpg, File1.txt, file2.txt, then file3.txt
    // at row 5 ahead of file10.txt. A collapsed group still keeps its rows.
    EXPECT_EQ(Names()[5], "file3.txt");
    EXPECT_EQ(Captions(), (std::vector<std::string>{"0-9:1", "A:1", "B:1", "F:4", "G:1", "Z:1", "Other:1"}));
    // G is inserted after F, so the collapsed flag at index 3 is still F's.
    EXPECT_TRUE(order.Groups()[3].collapsed);

    model.Remove({model.IndexOf("file10.txt"), model.IndexOf("alpha")});
    // The A group vanishes with alpha, and F drops back to 3.
    EXPECT_EQ(Captions(), (std::vector<std::string>{"0-9:1", "B:1", "F:3", "G:1", "Z:1", "Other:1"}));
    // RowOf must still invert ModelIndexAt after the indices above the removed items shift down.
    for (int row = 0; row < order.RowCount(); ++row) EXPECT_EQ(order.RowOf(order.ModelIndexAt(row)), row);

    order.SetGrouped(false);
    Sort(1, esdAscending);
    model.Replace(model.IndexOf("file2.txt"), Make({"file2.txt", 9'000'000'000}));  // grew: moves
    // 9,000,000,000 bytes exceeds _under's 2,000,000,000, so file2.txt is now last.
    EXPECT_EQ(Names().back(), "file2.txt");
    const std::vector<std::string> before = Names();
    model.Replace(model.IndexOf("Beta.jpg"), Make({"Beta.jpg", 5'000'000, 10}));  // unchanged: stays
    EXPECT_EQ(Names(), before);
}

// While a large folder comes in, the pane tells the order of the items appended a part at a time.
// An item in a group not seen yet makes the order group everything anew: only the items it was
// told of, or the ones still to be told would be listed twice once they are.
TEST_F(PaneOrder, ItemsNotToldOfYetJoinOnlyWithTheirOwnChange) {
    using Kind = FolderModelChange::Kind;
    order.SetGrouped(true);
    order.SetGroupingColumn(0);
    Sort(0, esdAscending);
    // told is what the order already lists (8); the four items appended next are in the model but
    // not yet told.
    const int told = model.Count();
    model.Append({Make({"kappa.txt"}), Make({"file4.txt"}), Make({"lambda.txt"}), Make({"mu.txt"})});

    // kappa.txt opens group K and makes the order regroup, yet RowCount must stay told + 1 without
    // the untold items.
    order.ApplyChange(model, {.kind = Kind::Appended, .first = told, .count = 1}, kNow);  // group "K"
    EXPECT_EQ(order.RowCount(), told + 1);
    const int zeta = model.IndexOf("zeta");
    model.Replace(zeta, Make({"omega", 0, 0, true}));  // into group "O"
    // A told item moving into a new group O must not pull in the untold ones either; the same
    // holds through ApplyChanged below.
    order.ApplyChange(model, {.kind = Kind::Changed, .first = zeta}, kNow);
    EXPECT_EQ(order.RowCount(), told + 1);
    const int alpha = model.IndexOf("alpha");
    model.Replace(alpha, Make({"pi", 0, 0, true}));  // into group "P"
    order.ApplyChanged(model, {alpha}, kNow);
    EXPECT_EQ(order.RowCount(), told + 1);

    order.ApplyChange(model, {.kind = Kind::Appended, .first = told + 1, .count = 3}, kNow);
    ASSERT_EQ(order.RowCount(), model.Count());
    std::vector<int> shown(static_cast<std::size_t>(model.Count()), 0);
    // Counts how often each model index appears among the rows; each must appear exactly once.
    for (int row = 0; row < order.RowCount(); ++row) ++shown[static_cast<std::size_t>(order.ModelIndexAt(row))];
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 1), model.Count());
    // A and Z are gone because alpha and zeta became pi and omega; F holds File1, file2, file4 and
    // file10.
    EXPECT_EQ(Captions(), (std::vector<std::string>{"0-9:1", "B:1", "F:4", "K:1", "L:1", "M:1", "O:1", "P:1",
                                                    "Other:1"}));
}

// A filter takes few or most items of a folder out at once and brings them back later: whichever
// part keeps the array, names, model indices and the order follow.
TEST_F(PaneOrder, ItemsTakenOutAndBroughtBackFollowTheModel) {
    Sort(0, esdAscending);
    model.OnChange = [&](const FolderModelChange& change) { order.ApplyChange(model, change, kNow); };
    // all is the name-sorted listing each case must restore.
    const std::vector<std::string> all = Names();
    const std::vector<std::vector<std::string>> cases = {
        {"zeta"}, {"file10.txt", "file2.txt", "File1.txt", "zeta", "alpha", "Beta.jpg"}, {}};
    for (const std::vector<std::string>& going : cases) {
        SCOPED_TRACE(going.size());
        std::vector<int> indices;
        for (const std::string& name : going) indices.push_back(model.IndexOf(name));
        std::vector<std::string> expectedTaken = going;
        // The test expects Take to return items in ascending model index, whatever order the
        // indices were given in.
        std::sort(expectedTaken.begin(), expectedTaken.end(),
                  [&](const std::string& a, const std::string& b) { return model.IndexOf(a) < model.IndexOf(b); });
        std::vector<std::string> expectedLeft;
        for (const std::string& name : all) {
            if (std::find(going.begin(), going.end(), name) == going.end()) expectedLeft.push_back(name);
        }

        std::vector<TNamespace> taken = model.Take(indices);
        std::vector<std::string> takenNames;
        for (const TNamespace& item : taken) takenNames.push_back(item.NameInFolder());
        EXPECT_EQ(takenNames, expectedTaken);
        EXPECT_EQ(Names(), expectedLeft);
        for (const std::string& name : going) EXPECT_EQ(model.IndexOf(name), -1) << name;

        // Appending them back must restore the rows, whatever model indices the items now get.
        model.Append(std::move(taken));
        EXPECT_EQ(Names(), all);
        for (int row = 0; row < order.RowCount(); ++row) {
            const int index = order.ModelIndexAt(row);
            // Names are unique, so looking up a row's name must give back the same model index.
            EXPECT_EQ(model.IndexOf(model.At(index).NameInFolder()), index);
            EXPECT_EQ(order.RowOf(index), row);
        }
    }
}

// Many items changed at once end where ordering everything anew puts them, moved or not.
TEST_F(PaneOrder, ItemsChangedTogetherTakeTheirPlacesAtOnce) {
    const struct {
        int column;
        bool grouped;
    } cases[] = {{1, false}, {2, false}, {2, true}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        order.SetGrouped(c.grouped);
        order.SetGroupingColumn(c.column);
        Sort(c.column, esdAscending);
        // Sizes and ages turned around, one item kept as it was, one index named twice.
        std::vector<int> changed;
        // Index 0, file10.txt, stays unchanged. For the others, file2.txt goes from 10 bytes and 3
        // days to 2,999,999,990 bytes and 1997 days. This reverses the order among the changed
        // items, except folder sizes, which Make keeps at 0.
        for (std::size_t i = 1; i < entries.size(); ++i) {
            Entry entry = entries[i];
            entry.size = 3'000'000'000 - entry.size;
            entry.ageDays = 2000 - entry.ageDays;
            model.Replace(static_cast<int>(i), Make(entry));
            changed.push_back(static_cast<int>(i));
        }
        // Index 2 is passed twice, so ApplyChanged must cope with duplicates.
        changed.push_back(2);
        order.ApplyChanged(model, changed, kNow);
        const std::vector<std::string> applied = Names();
        const std::vector<std::string> groups = Captions();
        order.Rebuild(model, kNow);
        EXPECT_EQ(applied, Names());
        EXPECT_EQ(groups, Captions());
        for (int row = 0; row < order.RowCount(); ++row) EXPECT_EQ(order.RowOf(order.ModelIndexAt(row)), row);
        // Restores the original items; the next case's Sort rebuilds the order from them.
        for (std::size_t i = 1; i < entries.size(); ++i) model.Replace(static_cast<int>(i), Make(entries[i]));
    }
}

}  // namespace

// A filter takes many items of a larger folder out and brings them back, at once or in steps, as
// they were or changed meanwhile, in every sort: they end where ordering everything anew puts them.
class ItemsComingBack : public testing::Test {
protected:
    void SetUp() override {
        order.SetColumns(ColumnsFor(Make({"folder", 0, 0, true})));
        std::vector<TNamespace> items;
        for (int i = 0; i < 600; ++i) items.push_back(Make(EntryNumber(i, 0)));
        model.Append(std::move(items));
        // OnChange is set after the first Append, so each sort starts its listing from the Rebuild
        // in the test.
        model.OnChange = [&](const FolderModelChange& change) { order.ApplyChange(model, change, kNow); };
    }

    // Names in several forms and cases, sizes and ages that tie often, some folders.
    static Entry EntryNumber(int i, std::int64_t grown) {
        // (i * 7919) % 1000 differs for all 600 values of i, because 7919 and 1000 share no
        // factor, so every name is unique. For example i = 4 gives a676.txt, 4000 bytes, 124 days
        // old, mode 0644.
        static const char* const kStems[] = {"Report", "report", "photo_", "Ärger", "a", "z"};
        const std::string name = kStems[i % 6] + std::to_string((i * 7919) % 1000) + (i % 4 == 0 ? ".txt" : ".jpg");
        // Sizes repeat every 13 items and ages repeat for i and i + 400, giving ties broken by
        // name. Every 17th item is a folder, which Make sizes 0, and every 5th is 0755.
        return {name, (i % 13) * 1000 + grown, (i * 31) % 400, i % 17 == 0, i % 5 == 0 ? 0755u : 0644u};
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (int row = 0; row < order.RowCount(); ++row) names.push_back(model.At(order.ModelIndexAt(row)).NameInFolder());
        return names;
    }

    // Takes the items that fail the test out, as a filter does, and keeps them aside.
    void TakeOut(const std::function<bool(int)>& stays) {
        // Indices are the model's current ones, so a second TakeOut tests positions in the
        // narrowed model, not the original numbering.
        std::vector<int> going;
        for (int i = 0; i < model.Count(); ++i) {
            if (!stays(i)) going.push_back(i);
        }
        std::vector<TNamespace> taken = model.Take(going);
        for (TNamespace& item : taken) aside.push_back(std::move(item));
    }

    // Everything aside comes back as one batch and aside is left empty.
    void BringAllBack() { model.Append(std::exchange(aside, {})); }

    void ExpectAsOrderedAnew(const std::string& what) {
        const std::vector<std::string> kept = Names();
        // The reference order gets the same columns, sort, grouping column and grouped flag but is
        // built only by Rebuild.
        TPaneOrder fresh;
        fresh.SetColumns(order.Columns());
        fresh.SetSort(order.SortColumn(), order.SortDirection());
        fresh.SetGroupingColumn(order.GroupingColumn());
        fresh.SetGrouped(order.Grouped());
        fresh.Rebuild(model, kNow);
        std::vector<std::string> expected;
        for (int row = 0; row < fresh.RowCount(); ++row) expected.push_back(model.At(fresh.ModelIndexAt(row)).NameInFolder());
        EXPECT_EQ(kept, expected) << what;
        for (int row = 0; row < order.RowCount(); ++row) EXPECT_EQ(order.RowOf(order.ModelIndexAt(row)), row) << what;
    }

    TFolderModel model;
    TPaneOrder order;
    std::vector<TNamespace> aside;
};

TEST_F(ItemsComingBack, TakeTheirPlacesInEverySort) {
    const struct {
        int column;
        TEasySortDirection direction;
        bool grouped;
    } sorts[] = {{0, esdAscending, false}, {0, esdDescending, false}, {1, esdAscending, false},
                 {1, esdDescending, true},  {2, esdAscending, true},   {3, esdDescending, false},
                 {4, esdAscending, false},  {0, esdNone, false}};
    for (const auto& sort : sorts) {
        SCOPED_TRACE(testing::Message() << "column " << sort.column << " direction " << sort.direction
                                        << (sort.grouped ? " grouped" : ""));
        order.SetSort(sort.column, sort.direction);
        order.SetGroupingColumn(sort.column);
        order.SetGrouped(sort.grouped);
        // Each sort starts from a full rebuild of the 600 items.
        order.Rebuild(model, kNow);

        TakeOut([](int i) { return i % 100 == 0; });  // one in a hundred stays
        BringAllBack();
        ExpectAsOrderedAnew("all back at once");

        TakeOut([](int i) { return i % 3 == 0; });  // a filter narrowed in two steps
        TakeOut([](int i) { return i % 2 == 0; });
        BringAllBack();
        ExpectAsOrderedAnew("back after two steps");

        // Items with i % 4 == 1 leave; the item stored last in aside then comes back alone before
        // the rest.
        TakeOut([](int i) { return i % 4 != 1; });  // widened again: some come back, then the rest
        model.Append({std::move(aside.back())});
        aside.pop_back();
        ExpectAsOrderedAnew("one back");
        BringAllBack();
        ExpectAsOrderedAnew("the rest back");

        TakeOut([](int i) { return i < 50; });  // changed while out, and new ones among them
        // Every second item aside is replaced with the same name and folder flag but new sort
        // keys. Its size grows by 777 times i % 3 (i = 2 adds 1554), its age becomes 3 days and it
        // takes the default permissions.
        for (std::size_t i = 0; i < aside.size(); i += 2) {
            const TNamespace& was = aside[i];
            aside[i] = Make({was.NameInFolder(), was.FileSize() + 777 * static_cast<std::int64_t>(i % 3), 3, was.IsFolder()});
        }
        // A name the model never held joins the returning batch.
        aside.push_back(Make({"new one.txt", 5000, 1}));
        BringAllBack();
        ExpectAsOrderedAnew("changed while out");
        // Back to the fixture's items for the next sort.
        model.Clear();
        // Refills the 600 items; the next sort rebuilds the order from them.
        std::vector<TNamespace> items;
        for (int i = 0; i < 600; ++i) items.push_back(Make(EntryNumber(i, 0)));
        model.Append(std::move(items));
    }
}
