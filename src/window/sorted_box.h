#pragma once

// Combo boxes whose lists stay sorted without regard to letter case (the layouts, favourites and
// filter boxes). Each entry carries its sort key, so a list of a thousand names fills with one
// sort and a new name finds its place by binary search.

#include <QString>
#include <string>
#include <vector>

class QComboBox;

// Replaces the list, keeping the text typed in the box.
void FillSorted(QComboBox* box, const std::vector<std::string>& names);
void AddSorted(QComboBox* box, const QString& text);
std::vector<std::string> ItemsOf(const QComboBox* box);
