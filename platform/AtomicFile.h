#pragma once

#include "platform/LargeBuffer.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace zl {

// A change to a file's bytes: those from `from` up to `to` give way to
// `bytes`.
struct ByteSplice {
    size_t from = 0;
    size_t to = 0;
    std::string bytes;
};

// Every file the program writes goes through here: the bytes go to a
// temporary file in the same folder, are flushed, and the temporary file is
// renamed over the target. A failure throws FileError and leaves the old
// file as it was. A file that is there keeps its mode, owner and group
// (owner and group where the program may give them); a link of ours (or of
// the folder's owner) is written through to the file at its end, which is
// replaced beside itself, and stays; a file the program could not write in
// place is not replaced, nor is anything but a regular file (a device, a
// FIFO, a socket, a folder), nor a file in a folder that takes no new file.
// The temporary file's name is never longer than a name the file system
// takes; one that a write killed part-way left goes with the next write of
// the file (see TemporaryFiles.h).
void WriteFileAtomic(const std::string& path, std::string_view bytes);

// The same for a file made piece by piece: the pieces go through a buffer
// to the temporary file, and Commit flushes it and renames it over the
// target. A writer dropped before Commit removes the temporary file.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::string& path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void Write(std::string_view bytes)
    {
        if (buffer_.size() + bytes.size() <= kBufferBytes)
            buffer_.append(bytes);
        else
            WriteThrough(bytes);
    }
    void Commit();

private:
    friend bool RewriteFile(const std::string&, size_t, int,
                            const std::function<std::optional<ByteSplice>(std::string_view)>&);
    static constexpr size_t kBufferBytes = size_t{1} << 20;
    void WriteThrough(std::string_view bytes);
    void Flush();
    // What stood at the target when it was read.
    struct Version;
    // Puts the file in place of that version, and of no other: false where
    // another stands there, which stays.
    bool CommitOver(const Version& read);

    std::string path_;
    std::string target_; // the file at the end of the links
    std::string temporary_;
    int fd_ = -1;
    // Holds the temporary file while the writer lives: one that no one
    // holds was left by a writer that is gone.
    int hold_ = -1;
    // What the old file gives the new one.
    struct Owner {
        uid_t uid;
        gid_t gid;
        mode_t mode;
    };
    std::optional<Owner> old_;
    // The temporary name still holds our file, to be removed with the writer.
    bool ownsTemporary_ = true;
    std::string buffer_;
};

// The file a read of `path` finds by the writer's rule for links: each link
// followed, where it is ours or the folder owner's, to the file at its end.
// Nothing where nothing is there or a link is not followed, so that a file
// the writer would not write through to is not read either. Throws
// FileError for a loop of links.
std::optional<std::string> FileToRead(const std::string& path);

// The name a write to `path` lands on by the same rule: a link that is not
// followed is itself the name replaced, a link that names nothing leads to
// the name it holds. Throws FileError for a loop of links.
std::string FileToWrite(const std::string& path);

// Whole file as bytes. Throws FileError when it cannot be opened or read.
std::string ReadFileBytes(const std::string& path);

// The bytes of a regular file of at most `maxBytes`, for files that come
// from outside. Past the bound it throws FileTooLargeError before reading;
// anything but a regular file (a FIFO never blocks it), or a file that
// cannot be opened or read, throws FileError.
std::string ReadBoundedFile(const std::string& path, size_t maxBytes);
// The same into a buffer for files of up to a gigabyte.
LargeBuffer ReadBoundedFileLarge(const std::string& path, size_t maxBytes);

// As ReadBoundedFile, with nothing instead of an error, for files that a
// state file names.
std::optional<std::string> ReadRegularFile(const std::string& path, size_t maxBytes);

// Removes a file; a missing file is not an error. Throws FileError otherwise.
void RemoveFile(const std::string& path);

// Where a save would leave no file (an empty settings store, a kit equal to
// its built-in one), the old file goes by the writer's rules: a link stays,
// and what it names; a file the program could not write in place, and
// anything but a regular file, stay and throw FileError. A missing file is
// not an error.
void RemoveWrittenFile(const std::string& path);

// Gives a file, folder or anything else a new name in the same file system,
// never replacing what has that name: false when something has it or the
// rename fails.
bool RenameNoReplace(const std::string& from, const std::string& to);

// A file that other programs edit too (registry.ini), rewritten from the
// version that lies there by the writer's rules. `edit` is given that
// version's bytes (none where there is no file, or a link the writer does
// not follow and replaces) and tells its change, or nothing where none is
// needed. The new file takes the place of the version read and of no
// other: by an atomic exchange where the file system offers one, which
// tells which version it displaced (another program's goes back at once),
// elsewhere after a check just before the rename. A version that changed
// meanwhile is read and edited again, `attempts` times at most; then false,
// with the other program's file as it wrote it. Throws FileError as the
// writer does, and where the file cannot be read.
bool RewriteFile(const std::string& path, size_t maxBytes, int attempts,
                 const std::function<std::optional<ByteSplice>(std::string_view bytes)>& edit);

// For tests: the renames that put a rewritten file in place go through
// `call` while it is set (flags RENAME_EXCHANGE or RENAME_NOREPLACE, or 0
// where the file system offers neither). It may change the file first, as
// another program would at that moment, then make the call with RenameAt2,
// or answer -1 with errno EINVAL as a file system without the flag does.
using RenameCall = std::function<int(const std::string& from, const std::string& to, unsigned flags)>;
void SetRewriteRenameForTests(RenameCall call);
int RenameAt2(const std::string& from, const std::string& to, unsigned flags);

} // namespace zl
