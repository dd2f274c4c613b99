#pragma once

// Saving and loading a data file as a whole element tree.

#include <memory>
#include <string>

#include "config/xml/xml_node.h"

// Writes the tree in the text form of the data files, creating or replacing the file at once.
// Raises EFCreateError naming the file when it cannot; the old file then stays as it was.
void SaveNodeToFile(const TXMLNode* node, const std::string& fileName);

// The root of the file's tree, or null for a missing, unreadable or empty file or one without
// any element. Never raises.
std::unique_ptr<TXMLNode> LoadNodeFromFile(const std::string& fileName);
