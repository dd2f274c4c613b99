#pragma once

// The place of every tool bar of a main window, kept in a small INI file across runs.
//
// One section per tool bar, named by the section prefix followed by the tool bar's object name:
//
//   [MainMenuToolbar]
//   Visible=1        1 shown, 0 hidden
//   Dock=Top         Top, Bottom, Left or Right: the tool bar area
//   Row=0            the line of that area, counted from 0 at the window's edge
//   Position=0       the order within the line, counted from 0, hidden tool bars included
//   Offset=172       pixels from the window's edge along the line (only for a shown tool bar)
//
// Blank lines and lines starting with ";" or "#" are skipped; names of keys and values of Dock
// compare without regard to letter case; blanks around names and values are dropped. Offset is
// written for the reader's information and not restored: Qt places the tool bars of a line side by
// side, so only their order comes back.

#include <string>

class QMainWindow;

// Writes every tool bar laid out by the window (tool bars without an object name cannot be found
// again and are left out), replacing the file at once. Raises EFCreateError naming the file when
// it cannot be written; the old file then stays.
void SaveToolbarPositionsToIni(QMainWindow& window, const std::string& fileName, const std::string& sectionPrefix);

// Puts every tool bar the file lists back into its area, line and order, shown or hidden as
// saved. Tool bars the file does not list keep their place and visibility; sections naming no
// tool bar of the window are ignored; a dock the tool bar does not allow leaves it where it is.
// A file that cannot be read or is malformed changes nothing and raises Exception naming the file.
void LoadToolbarPositionsFromIni(QMainWindow& window, const std::string& fileName, const std::string& sectionPrefix);
