/*
 * Writes a JSON screen description for the offscreen platform: one screen at the origin, of the
 * given pixel size, at 96 dpi and a device pixel ratio of 1.
 */
#include "ScreenConfig.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace gui_tests {

void WriteScreenConfig(const QString &File, int Width, int Height)
{
    const QJsonObject screen{{"name", "Screen1"}, {"x", 0},          {"y", 0},
                             {"width", Width},    {"height", Height}, {"logicalDpi", 96},
                             {"logicalBaseDpi", 96}, {"dpr", 1}};
    const QJsonObject config{{"screens", QJsonArray{screen}}};
    QFile file(File);
    // If the file cannot be opened, nothing is written and nothing reports it.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(config).toJson());
}

} // namespace gui_tests
