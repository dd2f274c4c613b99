#pragma once

// The pane menu's group-by items follow the active pane's visible columns: one item per column in
// display order, at most ten; the grouping column's item is ticked, or "None" when ungrouped.

#include <string>
#include <vector>

#include "platform/framework/actions.h"

struct TGroupByColumn {
    std::string caption;
    int index = 0;  // among all the pane's columns
};

// Items beyond the columns are hidden and keep their captions and Tags. A grouping column that has
// no item (hidden, or past the tenth) leaves every item unticked, "None" too: the pane is grouped,
// by nothing the menu offers.
void FillGroupByItems(TMenuItem* const (&items)[10], TMenuItem& none, const std::vector<TGroupByColumn>& columns,
                      bool grouped, int groupingColumn);
