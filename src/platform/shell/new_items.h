#pragma once

// Making new items in a folder: folders and empty files under free names, copies of the user's
// templates, and symbolic links. Nothing is ever half made: a file that replaces another is
// written under a temporary name and renamed over it only once complete. Errors raise Exception
// with a message naming the item and the reason.

#include <functional>
#include <string>
#include <vector>

// The first free name of the series "base", "base (2)", "base (3)"… with the extension kept at
// the end ("New File (2).txt"). A name is taken when anything, even a broken link, has it.
std::string UniqueNewName(const std::string& folder, const std::string& base, const std::string& extension = "");

// Makes a folder under the first free name of the series above and returns its path. Taking the
// name and making the folder are one step, so two callers never get the same folder.
std::string MakeNewFolder(const std::string& folder, const std::string& base = "New Folder");

// Without `replace`, an existing item of that name is an error and stays as it is. With it, an
// existing file or link is replaced (a folder never is).
void MakeEmptyFile(const std::string& path, bool replace);
void CopyTemplate(const std::string& templatePath, const std::string& targetPath, bool replace);
void MakeLink(const std::string& targetOfLink, const std::string& linkPath, bool replace = false);

// The user's templates folder; empty when there is none (also when the user's folder settings
// point it at the home folder, which is how a templates folder is switched off).
std::string TemplatesFolder();
// Tests point the templates folder elsewhere; an empty function restores the user's own.
void SetTemplatesFolderSource(std::function<std::string()> source);

// The files of the templates folder (links to files too), in natural order; hidden files and
// folders are left out.
std::vector<std::string> TemplateFiles();

// A message saying why the text cannot be a name (empty, "." or "..", holds "/", too long), or
// an empty string when it can.
std::string ValidateNameText(const std::string& name);
// As above, and also refused when the folder already holds an item of that name.
std::string ValidateNewName(const std::string& folder, const std::string& name);

// The path of the name within the folder.
std::string PathInFolder(const std::string& folder, const std::string& name);
