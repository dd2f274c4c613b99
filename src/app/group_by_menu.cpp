/*
 * Fills up to ten group-by items from the columns and hides the rest, then ticks "None" when the
 * pane is ungrouped, or the item whose Tag equals the grouping column.
 */
#include "app/group_by_menu.h"

#include <algorithm>

void FillGroupByItems(TMenuItem* const (&items)[10], TMenuItem& none, const std::vector<TGroupByColumn>& columns,
                      bool grouped, int groupingColumn) {
    const int given = static_cast<int>(std::min<std::size_t>(columns.size(), 10));
    for (int i = 0; i < given; ++i) {
        items[i]->Caption = columns[static_cast<std::size_t>(i)].caption;
        items[i]->Tag = columns[static_cast<std::size_t>(i)].index;
        items[i]->Visible = true;
    }
    for (int i = given; i < 10; ++i) items[i]->Visible = false;
    if (!grouped) {
        none.SetChecked(true);
        return;
    }
    // Items are matched by Tag, the column's index among all columns, not by menu position.
    for (int i = 0; i < given; ++i) {
        if (items[i]->Tag == groupingColumn) {
            items[i]->SetChecked(true);
            return;
        }
    }
    // The old tick would now stand on whichever column took the grouping column's place.
    for (TMenuItem* item : items) item->Checked = false;
    none.Checked = false;
}
