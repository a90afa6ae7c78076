#pragma once

#include <string>
#include <vector>

namespace zl {

// The writer's temporary files. Each is named after the file it is to
// become, beside it: "." + name + ".zl2650-" + six letters and digits,
// where that is too long the name's last fifteen characters left out. Its
// writer holds it (an flock) from its making to its end, so one that no
// one holds was left by a writer that is gone (the program killed during a
// write) and may go.

// Makes the temporary file for `name` in `folder`, held by the descriptor
// returned; `temporary` takes its path. -1 with errno where none can be
// made.
int MakeHeldTemporary(const std::string& folder, const std::string& name, std::string& temporary);

// Removes from `folder` the temporary files for `name` that writers that
// are gone left: only regular files of the user's, of the writer's names,
// that no one holds; never while a writer holds the folder.
void RemoveLeftTemporaries(const std::string& folder, const std::string& name);
// The same for every name, in each of `folders`.
void RemoveLeftTemporaries(const std::vector<std::string>& folders);

// While it lives, nothing is removed from `folder` as left behind: a
// writer's temporary name may stand for another program's version of the
// file meanwhile.
class FolderHold {
public:
    explicit FolderHold(const std::string& folder);
    ~FolderHold();
    FolderHold(const FolderHold&) = delete;
    FolderHold& operator=(const FolderHold&) = delete;

private:
    int fd_ = -1;
};

// Another program's version of `target` that a writer could not give back
// goes from `from` to a name of its own beside it, "<name>.kept-" and six
// letters and digits, which nothing removes; false where it could not.
bool KeepAside(const std::string& from, const std::string& target);

} // namespace zl
