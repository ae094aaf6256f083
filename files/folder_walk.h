#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <ctime>

#include "ports/file_access.h"
#include "posix/unique_fd.h"

// A name that stays where it is put: one path component, not "." or "..".
bool IsPlainName(std::string_view name);

// The regular files below `folder` at any depth, relative to it ("a/b.txt"), in name order. Hidden
// names and symbolic links are passed over with all that lies below them, and so are folders that
// cannot be read.
std::vector<std::string> RegularFilesBelow(const std::string& folder);

// The regular files below `folder` at any depth whose names end in `suffix`, hidden ones included,
// relative to it, in name order; symbolic links and hidden folders are passed over with all that
// lies below them (no received file goes below a hidden folder).
std::vector<WorkingFile> FilesEndingIn(const std::string& folder, std::string_view suffix);

// A system time as a file time.
FileTime FileTimeOf(const timespec& time);

// What opening folders below another does with a component that is missing.
enum class MissingFolders { Made, Refused };

// The folder `folders` ("a/b") below the open folder `base`, none followed when it is a symbolic
// link; invalid, with `error` set to an errno value, when a component is not a plain name, is
// something else than a folder, or cannot be made (or with Refused, is missing) or opened.
UniqueFd OpenFoldersBelow(int base, std::string_view folders, MissingFolders missing, int& error);
