#include "ui/save_folder.h"

#include <QDir>
#include <QFileInfo>

namespace vantiro {

QString SaveFolder::Proposal(const QString& name) const {
    // Gone since, or never there: today's folder rather than a dialog that opens on nothing.
    if (folder_.isEmpty() || !QFileInfo(folder_).isDir()) return name;
    return QDir(folder_).filePath(name);
}

void SaveFolder::Saved(const QString& path) { folder_ = QFileInfo(path).absolutePath(); }

void SaveFolder::Recall(const QString& folder) {
    if (QFileInfo(folder).isAbsolute() && QFileInfo(folder).isDir()) folder_ = QDir::cleanPath(folder);
}

}  // namespace vantiro
