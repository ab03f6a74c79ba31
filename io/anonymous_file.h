#pragma once

#include <string>
#include <string_view>

#include <sys/types.h>

#include "io/file_descriptor.h"
#include "io/write_buffer.h"

namespace vantiro {

/// A file written in a folder without a name: nothing of it can be seen until it is complete
/// and given its name, and nothing is left when the process dies before that. Where the file
/// system cannot make nameless files, it is a short hidden file ".vantiro-XXXXXX" instead,
/// removed again when the object goes without having been named, and by the handlers of
/// RemoveHiddenNamesOnSignals (signal_cleanup.h) where they are installed. Every temporary
/// name lies in the folder where the file is made, which may be another than the one where it
/// gets its name.
class AnonymousFile {
public:
    enum class Replace { No, Yes };
    /// How the file comes into being. Creation::HiddenName skips straight to the fallback, so
    /// that the fallback can be tried on a file system that does not need it.
    enum class Creation { UnnamedWhereSupported, HiddenName };

    AnonymousFile() = default;
    AnonymousFile(AnonymousFile&& other) noexcept;
    AnonymousFile& operator=(AnonymousFile&& other) noexcept;
    AnonymousFile(const AnonymousFile&) = delete;
    AnonymousFile& operator=(const AnonymousFile&) = delete;
    ~AnonymousFile();

    /// Opens a new file in the folder open at `folderFd` (which is duplicated, not taken).
    /// `mode` is subject to the umask, as for any new file: pass 0666 for a user's file.
    /// `displayName` is what messages call the file.
    bool Create(int folderFd, const std::string& displayName, mode_t mode, std::string& error,
                Creation creation = Creation::UnnamedWhereSupported);
    /// Sets the permission bits exactly, whatever the umask.
    bool SetMode(mode_t mode, std::string& error);
    /// Appends `data`. After the first failure nothing more is written, and Sync reports it.
    void Write(std::string_view data);
    /// Writes out what is held and makes the content durable.
    bool Sync(std::string& error);
    /// Gives the file `name` in the folder open at `intoFolderFd` (a folder on the same file
    /// system), or by default in the folder it was made in, after a Sync when anything is
    /// unwritten. Replace::No fails when `name` exists and replaces nothing; Replace::Yes
    /// replaces it in one step, so that readers see either the old file or the whole new one.
    /// A link cannot replace, so replacing links the file under a short hidden name first and
    /// renames it over `name`: a process killed between the two leaves that hidden name in the
    /// folder the file was made in. Temporary names are short, so `name` may be as long as the
    /// file system allows.
    bool Link(const std::string& name, Replace replace, std::string& error, int intoFolderFd = -1);

    bool IsOpen() const { return file_.IsOpen(); }
    /// The open file, for another program to write into (by /dev/fd); what Write holds is
    /// not yet in it.
    int Descriptor() const { return file_.Get(); }
    /// The fallback's hidden name while the file has one, "" for a nameless or named file.
    const std::string& HiddenName() const { return hiddenName_; }

private:
    bool LinkNameless(const std::string& name, Replace replace, int intoFolder, int& errorNumber);
    bool LinkHidden(const std::string& name, Replace replace, int intoFolder, int& errorNumber);
    void RemoveHiddenName();

    FileDescriptor folder_;
    FileDescriptor file_;
    std::string displayName_;
    std::string hiddenName_;
    int listed_ = -1;  ///< the hidden name's listing for the signal handlers, if listed
    WriteBuffer buffer_;
    int failure_ = 0;  ///< the errno of the first failed write or sync
    bool synced_ = true;
    bool named_ = false;
};

/// Makes the entries of the folder open at `folderFd` durable: a file renamed into it is then
/// found under its new name after a crash. `folderName` is what messages call it.
bool SyncFolder(int folderFd, const std::string& folderName, std::string& error);

}  // namespace vantiro
