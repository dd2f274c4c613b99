#pragma once

// Saving and loading a data file as a whole element tree.

#include <memory>
#include <string>
#include <string_view>

#include "config/xml/xml_node.h"

// Writes the tree in the text form of the data files, creating or replacing the file at once.
// Raises EFCreateError naming the file when it cannot; the old file then stays as it was.
void SaveNodeToFile(const TXMLNode* node, const std::string& fileName);

// The root of the file's tree, or null for a missing, unreadable or empty file or one without
// any element. Only a regular file of sane size is read (see ReadDataFile). Never raises.
std::unique_ptr<TXMLNode> LoadNodeFromFile(const std::string& fileName);

// Why the file cannot serve as a data file with this root element, as the end of a sentence ("its
// root element is <prefs>, not <preferences>"); empty when it can or when it is missing. A file
// that ends before its root is closed is named too, although what it holds up to there is read.
std::string XmlDataFileProblem(const std::string& fileName, std::string_view rootName);
