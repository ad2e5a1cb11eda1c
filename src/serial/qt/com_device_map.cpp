#include "serial/qt/com_device_map.h"

#include "text/settings_scope.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QtGlobal>

namespace tavex {

namespace {

QString ConfiguredDevice(int comNumber)
{
    const QByteArray variable = "TAVEXDL_COM" + QByteArray::number(comNumber);
    const QString fromEnvironment = qEnvironmentVariable(variable.constData());
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    const QSettings settings(QString::fromLatin1(kSettingsOrganisation), QString::fromLatin1(kSettingsApplication));
    return settings.value(QStringLiteral("Ports/COM%1").arg(comNumber)).toString();
}

// A relative name is the file in the working folder, as a --device name is,
// links followed to the device itself: the port library would otherwise
// take "pts/8" for /dev/pts/8 while the program's own checks look at
// ./pts/8. A name that names no file stays the path it was resolved to, so
// that the open's refusal says which file it looked for.
QString InWorkingFolder(const QString& name)
{
    if (name.startsWith(QLatin1Char('/'))) {
        return name;
    }
    const QFileInfo file(QDir::current(), name);
    const QString device = file.canonicalFilePath();
    return device.isEmpty() ? file.absoluteFilePath() : device;
}

} // namespace

QString ComDeviceName(int comNumber)
{
    const QString configured = ConfiguredDevice(comNumber);
    return configured.isEmpty() ? QStringLiteral("/dev/ttyS%1").arg(comNumber - 1) : InWorkingFolder(configured);
}

} // namespace tavex
