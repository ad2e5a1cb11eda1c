#include "serial/qt/com_device_map.h"

#include "scoped_environment.h"
#include "support/scratch_directory.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace tavex {
namespace {

using test::ScopedEnvironment;

// The settings folder is a scratch one (see the test main).
void PutPortSetting(int comNumber, const std::optional<QString>& device)
{
    QSettings settings(QStringLiteral("Norwick Inc."), QStringLiteral("TavexDownloader"));
    const QString key = QStringLiteral("Ports/COM%1").arg(comNumber);
    if (device) {
        settings.setValue(key, *device);
    } else {
        settings.remove(key);
    }
}

struct Source {
    const char* name;
    int comNumber;
    std::optional<std::string> environment;
    std::optional<QString> setting;
    QString device;
};

TEST(ComDeviceName, TakesTheEnvironmentThenTheUserSettingThenTheSerialDevice)
{
    const Source cases[] = {
        {"environment wins", 3, "/dev/ttyUSB0", QStringLiteral("/dev/ttyACM1"), QStringLiteral("/dev/ttyUSB0")},
        {"setting next", 3, std::nullopt, QStringLiteral("/dev/ttyACM1"), QStringLiteral("/dev/ttyACM1")},
        {"empty variable is no choice", 3, "", QStringLiteral("/dev/ttyACM1"), QStringLiteral("/dev/ttyACM1")},
        {"default for COM1", 1, std::nullopt, std::nullopt, QStringLiteral("/dev/ttyS0")},  // name only
        {"default for COM16", 16, std::nullopt, std::nullopt, QStringLiteral("/dev/ttyS15")},  // name only
        {"another port's setting is not this one's", 4, std::nullopt, std::nullopt, QStringLiteral("/dev/ttyS3")},  // name only
    };
    PutPortSetting(5, QStringLiteral("/dev/ttyUSB5"));
    for (const Source& source : cases) {
        SCOPED_TRACE(source.name);
        const ScopedEnvironment variable("TAVEXDL_COM" + std::to_string(source.comNumber), source.environment);
        PutPortSetting(source.comNumber, source.setting);
        EXPECT_EQ(ComDeviceName(source.comNumber), source.device);
        PutPortSetting(source.comNumber, std::nullopt);
    }
    PutPortSetting(5, std::nullopt);
}

// A relative name is the file in the working folder, as a --device name is,
// links followed to the device: never /dev's file of that name, which the
// port library would take it for. One that names no file stays the path it
// was taken as, for the open's refusal to name.
TEST(ComDeviceName, TakesARelativeNameInTheWorkingFolder)
{
    const test::ScratchDirectory folder;
    const std::string before = std::filesystem::current_path().string();
    ASSERT_EQ(::mkdir((folder.Path() + "/pts").c_str(), 0700), 0);
    ASSERT_EQ(::symlink("/dev/null", (folder.Path() + "/pts/8").c_str()), 0);
    std::filesystem::current_path(folder.Path());
    for (const auto& [name, device] : {std::pair<std::string, std::string>{"pts/8", "/dev/null"},
                                       {"ttyUSB0", folder.Path() + "/ttyUSB0"},
                                       {"./missing/pts/3", folder.Path() + "/missing/pts/3"}}) {
        SCOPED_TRACE(name);
        const ScopedEnvironment variable("TAVEXDL_COM2", name);
        EXPECT_EQ(ComDeviceName(2).toStdString(), device);
    }
    std::filesystem::current_path(before);
}

} // namespace
} // namespace tavex
