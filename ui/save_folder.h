#pragma once

#include <QString>

namespace vantiro {

/// Where the window's save dialogs open: in the folder of the last save, whichever of the
/// window's saves it was, so that the files of a session gather where the user put the first.
class SaveFolder {
public:
    /// The file `name` proposes, in the folder of the last save; `name` as it is, in the working
    /// folder, before any save or once that folder has gone.
    QString Proposal(const QString& name) const;
    /// A save to `path` is done: the next dialogs open in its folder.
    void Saved(const QString& path);
    /// The last save's folder, whole; empty before any.
    const QString& Folder() const { return folder_; }
    /// Takes up a folder kept from an earlier start; one that no longer exists is passed over.
    void Recall(const QString& folder);

private:
    QString folder_;
};

}  // namespace vantiro
